// geo/mmdb_reader.cpp -- MaxMind DB files (GeoLite2-Country, DB-IP lite and
// the like), through libmaxminddb.
//
// The file is mapped (MMDB_MODE_MMAP); libmaxminddb checks the metadata and
// the search tree against the file's size when it opens it, and every
// lookup against the tree's bounds. The country is the record's
// country/iso_code; a record without one (some anycast and satellite
// networks) falls back to registered_country/iso_code, the country the
// network is registered in.
#include <maxminddb.h>
#include <sys/socket.h>

#include <cstring>

#include "geo/geo_readers.h"

static MMDB_s mmdb;
static int mmdb_open;

static const char *const country_path[] = {"country", "iso_code", nullptr};
static const char *const registered_path[] = {"registered_country", "iso_code", nullptr};

geo_status geo_mmdb_open(const char *fname)
{
    geo_mmdb_close();
    int rc = MMDB_open(fname, MMDB_MODE_MMAP, &mmdb);
    if (rc == MMDB_SUCCESS) {
        mmdb_open = 1;
        return GEO_OK;
    }
    // MMDB_open frees what it took on failure.
    return rc == MMDB_FILE_OPEN_ERROR || rc == MMDB_IO_ERROR ? GEO_NO_FILE : GEO_DAMAGED;
}

// The two-letter code at path in the record, if it has one.
static int code_at(MMDB_entry_s *entry, const char *const *path, char code[GEO_CODE_SIZE])
{
    MMDB_entry_data_s data;
    if (MMDB_aget_value(entry, &data, path) != MMDB_SUCCESS || !data.has_data ||
        data.type != MMDB_DATA_TYPE_UTF8_STRING)
        return 0;
    return take_country_code(data.utf8_string, data.data_size, code);
}

int geo_mmdb_country(const geo_addr *a, char code[GEO_CODE_SIZE])
{
    if (!mmdb_open)
        return 0;
    sockaddr_in in4 = {};
    sockaddr_in6 in6 = {};
    const sockaddr *sa;
    if (a->family == AF_INET) {
        in4.sin_family = AF_INET;
        in4.sin_addr = a->v4;
        sa = (const sockaddr *)&in4;
    } else {
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = a->v6;
        sa = (const sockaddr *)&in6;
    }
    int err = MMDB_SUCCESS;
    MMDB_lookup_result_s res = MMDB_lookup_sockaddr(&mmdb, sa, &err);
    if (err != MMDB_SUCCESS || !res.found_entry)
        return 0;  // an IPv6 address in an IPv4-only database too
    return code_at(&res.entry, country_path, code) || code_at(&res.entry, registered_path, code);
}

void geo_mmdb_close()
{
    if (mmdb_open)
        MMDB_close(&mmdb);
    mmdb_open = 0;
}
