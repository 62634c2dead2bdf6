// tally/country.h -- the country table and the site-to-country rule.
#pragma once

#include <cstdint>

#include "lang/lang.h"

struct country_code {
    uint32_t idx;      // ctry_idx of the domain code; 0 for entry 0
    const char *desc;  // catalogue text
    uint32_t count;    // hits of the month
    uint32_t files;    // files of the month
    double xfer;       // bytes of the month
};

extern country_code ctry[COUNTRY_ROWS];
extern const char *const ctry_code[COUNTRY_ROWS];  // "" for entry 0, then "com", ...

// Base-32 key of a domain code (a=1 .. z=26, last character lowest).
uint32_t ctry_idx(const char *str);
// Entry of ctry for a site name by its last label; 0 when none fits.
int ctry_of_site(const char *name);
// Entry of ctry for a two-letter country code as the address databases give
// it (upper case, "DE"; lower case is taken too); 0 for anything that is not
// two letters or not in the table ("AP", "A1").
int ctry_of_code(const char *code);
// Sets idx and desc of every entry and zeroes its counters.
void init_countries();
