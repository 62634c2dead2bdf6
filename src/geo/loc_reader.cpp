// geo/loc_reader.cpp -- the IPFire location database, through libloc.
//
// libloc maps the file and checks the sections against its size when it
// opens it; a lookup walks the network tree from the mapped pages. libloc
// logs to standard error by itself; its log level is set to nothing here,
// since this program's console text has one door and the caller reports.
extern "C" {
#include <libloc/database.h>
#include <libloc/libloc.h>
#include <libloc/network.h>
}

#include <cstdio>
#include <cstring>

#include "base/regular_file.h"
#include "geo/geo_readers.h"

static loc_ctx *ctx;
static loc_database *db;

// 1 when the database holds at least one network. libloc takes a file that
// is no more than the magic without complaint, and finds nothing in it.
static int holds_networks()
{
    loc_database_enumerator *e = nullptr;
    if (loc_database_enumerator_new(&e, db, LOC_DB_ENUMERATE_NETWORKS, 0) != 0 || e == nullptr)
        return 0;
    loc_network *net = nullptr;
    int found = loc_database_enumerator_next_network(e, &net) == 0 && net != nullptr;
    if (net != nullptr)
        loc_network_unref(net);
    loc_database_enumerator_unref(e);
    return found;
}

geo_status geo_loc_open(const char *fname)
{
    geo_loc_close();
    int why;
    FILE *fp = fopen_regular(fname, READ_LINKS, &why);
    if (fp == nullptr)
        return GEO_NO_FILE;
    geo_status st = GEO_DAMAGED;
    if (loc_new(&ctx) == 0) {
        loc_set_log_priority(ctx, 0);  // no message of libloc's own
        if (loc_database_new(ctx, &db, fp) == 0 && db != nullptr)
            st = holds_networks() ? GEO_OK : GEO_DAMAGED;
    }
    fclose(fp);  // libloc keeps its own mapping of the file
    if (st != GEO_OK)
        geo_loc_close();
    return st;
}

int geo_loc_country(const geo_addr *a, char code[GEO_CODE_SIZE])
{
    if (db == nullptr)
        return 0;
    loc_network *net = nullptr;
    int rc = loc_database_lookup(db, &a->v6, &net);
    if (net == nullptr)
        return 0;
    // On a damaged network record libloc may fail and still hand out the
    // network it made: it is released either way.
    const char *cc = rc == 0 ? loc_network_get_country_code(net) : nullptr;
    int found = cc != nullptr && take_country_code(cc, strnlen(cc, 3), code);
    loc_network_unref(net);
    return found;
}

void geo_loc_close()
{
    if (db != nullptr)
        loc_database_unref(db);
    if (ctx != nullptr)
        loc_unref(ctx);
    db = nullptr;
    ctx = nullptr;
}
