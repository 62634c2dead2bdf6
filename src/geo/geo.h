// geo/geo.h -- the country of a numeric address, from a location database.
//
// One database is open at a time, for the whole run: the IPFire location
// database read through libloc, or a MaxMind DB read through libmaxminddb.
// The file's content tells which, never its name. Both libraries map the
// file instead of reading it, so opening costs little and a lookup touches
// only the pages of the address's path. Nothing here prints: the caller
// reports what geo_open returns.
#pragma once

#include <cstddef>

enum geo_status {
    GEO_OK,       // open; geo_country answers from it
    GEO_NO_FILE,  // the file cannot be opened or read, or is no regular file
    GEO_NOT_DB,   // the file is neither a libloc database nor a MaxMind DB
    GEO_DAMAGED,  // the library refused the file, or it holds no network
};

enum { GEO_CODE_SIZE = 3 };  // a two-letter country code and its terminator

// Opens fname as the run's database, closing one opened before.
geo_status geo_open(const char *fname);
// Closes the database and frees what the library holds; safe when none is open.
void geo_close();
// 1 while a database is open.
int geo_ready();
// For a site name that is a numeric address (dotted IPv4, or IPv6 with
// colons): writes the database's two-letter country code ("DE", upper case
// as the databases give it) and returns 1. Returns 0, code untouched, for a
// name that is no numeric address, an address the database does not know, a
// network without a two-letter code, or when no database is open.
int geo_country(const char *name, char code[GEO_CODE_SIZE]);

// 1 when geo_country may be called from several threads at once: with a
// MaxMind DB, since libmaxminddb's lookups only read its mapping. Not with a
// libloc database: a libloc lookup writes the address's text into a buffer
// of the library's own, which ThreadSanitizer reports when two threads look
// up at once, even with a handle each.
int geo_lookups_in_threads();

// The usual places of a database on Debian, in the order "auto" tries them:
// the ones an updater keeps fresh first, the packaged snapshot last.
extern const char *const geo_auto_paths[];
extern const size_t geo_auto_count;
// The first of paths[0..n) that exists as a file, or null when none does.
const char *geo_first_existing(const char *const *paths, size_t n);
