// tests/geo/geo_fixture.h -- the small location databases of the tests.
//
// Both hold the networks below, on documentation addresses that no real
// database places: the libloc one is written here with libloc's own writer
// when a test asks for it, the MaxMind DB one is tests/fixtures/geo/
// countries.mmdb, made by make_mmdb.pl beside it from the same rows (there
// 203.0.113.0/24 carries only a registered country, and 2001:db8:3::/48 a
// continent but no country); countries_v4.mmdb holds the IPv4 rows alone.
#pragma once

extern "C" {
#include <libloc/libloc.h>
#include <libloc/network.h>
#include <libloc/writer.h>
}

#include <cstdio>
#include <string>


struct geo_net {
    const char *net;
    const char *code;  // "" for a network without a country
};

inline const geo_net geo_fixture_nets[] = {
    {"192.0.2.0/24", "DE"},
    {"198.51.100.0/25", "RS"},     // a code appended to the country table
    {"198.51.100.128/25", "AP"},   // a region code that no row of the table has
    {"203.0.113.0/24", "GB"},
    {"2001:db8:1::/48", "FR"},
    {"2001:db8:2::/48", "EU"},
    {"2001:db8:3::/48", ""},
};

// Writes the libloc database of the rows above to path; 0 on success.
inline int write_loc_fixture(const std::string &path)
{
    loc_ctx *ctx = nullptr;
    if (loc_new(&ctx) != 0)
        return 1;
    loc_set_log_priority(ctx, 0);
    loc_writer *w = nullptr;
    int rc = loc_writer_new(ctx, &w, nullptr, nullptr);
    for (const geo_net &n : geo_fixture_nets) {
        loc_network *net = nullptr;
        if (rc != 0 || loc_writer_add_network(w, &net, n.net) != 0) {
            rc = 1;
            break;
        }
        if (n.code[0] != '\0')
            rc = loc_network_set_country_code(net, n.code);
        loc_network_unref(net);
    }
    FILE *f = rc == 0 ? fopen(path.c_str(), "wb") : nullptr;
    if (f == nullptr || loc_writer_write(w, f, LOC_DATABASE_VERSION_1) != 0)
        rc = 1;
    if (f != nullptr && fclose(f) != 0)
        rc = 1;
    if (w != nullptr)
        loc_writer_unref(w);
    loc_unref(ctx);
    return rc;
}

inline std::string mmdb_fixture_path() { return std::string(FIXTURE_DIR) + "/geo/countries.mmdb"; }
// The IPv4 rows alone in a MaxMind DB of IPv4 only (make_mmdb.pl --ipv4).
inline std::string mmdb_v4_fixture_path() { return std::string(FIXTURE_DIR) + "/geo/countries_v4.mmdb"; }
