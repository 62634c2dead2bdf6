// tally/country.cpp -- placeholder until the country table is filled in.
#include "tally/country.h"

country_code ctry[COUNTRY_ROWS];
const char *const ctry_code[COUNTRY_ROWS] = {""};

uint32_t ctry_idx(const char *) { return 0; }
int ctry_of_site(const char *) { return 0; }
void init_countries()
{
    for (int i = 0; i < COUNTRY_ROWS; i++) {
        ctry[i].desc = country_desc[i];
        ctry[i].count = ctry[i].files = 0;
        ctry[i].xfer = 0.0;
    }
}
