// geo/geo.cpp -- the run's location database: opened once, asked per site.
#include "geo/geo.h"

#include <sys/stat.h>

#include "geo/geo_readers.h"

// The format of the open database; GEO_FMT_UNKNOWN while none is open.
static geo_format open_format = GEO_FMT_UNKNOWN;

const char *const geo_auto_paths[] = {
    "/var/lib/location/database.db",           // libloc's "location update"
    "/var/lib/GeoIP/GeoLite2-Country.mmdb",    // geoipupdate
    "/usr/share/GeoIP/GeoLite2-Country.mmdb",
    "/usr/share/libloc-location/location.db",  // Debian's libloc-database
};
const size_t geo_auto_count = sizeof geo_auto_paths / sizeof geo_auto_paths[0];

const char *geo_first_existing(const char *const *paths, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts, while a directory is
        // passed over. Whether the file can be read is not tested here.
        if (paths[i] != nullptr && stat(paths[i], &st) == 0 && S_ISREG(st.st_mode))
            return paths[i];
    }
    return nullptr;
}

geo_status geo_open(const char *fname)
{
    // Closing comes before any check, so a null name or a failed open also ends the use of the
    // previous database.
    geo_close();
    if (fname == nullptr)
        return GEO_NO_FILE;
    geo_format fmt = sniff_geo_format(fname);
    geo_status st = GEO_NOT_DB;
    switch (fmt) {
    case GEO_FMT_UNREADABLE: st = GEO_NO_FILE; break;
    case GEO_FMT_UNKNOWN: st = GEO_NOT_DB; break;
    case GEO_FMT_LIBLOC: st = geo_loc_open(fname); break;
    case GEO_FMT_MMDB: st = geo_mmdb_open(fname); break;
    }
    // Set only on success: after a failure geo_ready stays 0 and no lookup reaches a reader.
    if (st == GEO_OK)
        open_format = fmt;
    return st;
}

void geo_close()
{
    // Both readers are closed without asking open_format, which does not tell of an open that
    // failed.
    geo_loc_close();
    geo_mmdb_close();
    open_format = GEO_FMT_UNKNOWN;
}

int geo_ready() { return open_format == GEO_FMT_LIBLOC || open_format == GEO_FMT_MMDB; }

int geo_lookups_in_threads() { return open_format == GEO_FMT_MMDB; }

int geo_country(const char *name, char code[GEO_CODE_SIZE])
{
    if (!geo_ready())
        return 0;
    geo_addr a;
    if (!parse_numeric_addr(name, &a))
        return 0;
    return open_format == GEO_FMT_LIBLOC ? geo_loc_country(&a, code) : geo_mmdb_country(&a, code);
}
