// geo/geo_readers.h -- what geo.cpp needs of the numeric address parser,
// the format sniffer and the two database readers. Only geo/ includes it.
#pragma once

#include <netinet/in.h>

#include "geo/geo.h"

enum geo_format { GEO_FMT_UNREADABLE, GEO_FMT_UNKNOWN, GEO_FMT_LIBLOC, GEO_FMT_MMDB };

struct geo_addr {
    int family;       // AF_INET or AF_INET6
    in_addr v4;       // the address when family is AF_INET
    in6_addr v6;      // the address as IPv6; an IPv4 address mapped (::ffff:a.b.c.d)
};

// 1 and the address in *a when name is a dotted IPv4 or an IPv6 address, else 0.
// An IPv6 name of the mapped form ::ffff:a.b.c.d is taken as the IPv4 address.
int parse_numeric_addr(const char *name, geo_addr *a);

// Tells the format by the file's content: libloc's magic at the start, the
// MaxMind DB metadata marker near the end. GEO_FMT_UNREADABLE for a file
// that cannot be opened or is no regular file (a directory, a FIFO).
geo_format sniff_geo_format(const char *fname);

// The libloc reader (loc_reader.cpp) and the MaxMind DB reader
// (mmdb_reader.cpp). Each holds at most one open database; the lookups take
// a parsed address and fill code as geo_country promises.
geo_status geo_loc_open(const char *fname);
int geo_loc_country(const geo_addr *a, char code[GEO_CODE_SIZE]);
void geo_loc_close();
geo_status geo_mmdb_open(const char *fname);
int geo_mmdb_country(const geo_addr *a, char code[GEO_CODE_SIZE]);
void geo_mmdb_close();

// Copies a two-letter code of ASCII letters from text[0..len) into code and
// returns 1; returns 0 for anything else (empty, longer, digits as in "A1").
int take_country_code(const char *text, size_t len, char code[GEO_CODE_SIZE]);
