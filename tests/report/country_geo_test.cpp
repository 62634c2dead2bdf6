// tests/report/country_geo_test.cpp -- the country sums of the monthly page
// with a location database open: numeric sites by the database, host names
// by their last label as before.
#include <gtest/gtest.h>

#include <string>

#include "geo/geo.h"
#include "geo/geo_fixture.h"
#include "report/month_page.h"
#include "support/run_program.h"
#include "tally/country.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "top_setup.h"

namespace {

int entry_of_code(const char *code)
{
    for (int i = 0; i < COUNTRY_ROWS; i++)
        if (ctry_code[i] == std::string(code))
            return i;
    return -1;
}

struct site_case {
    const char *name;
    uint32_t hits;
    const char *code;  // the entry it must land in ("" for entry 0)
};

const site_case sites[] = {
    {"192.0.2.1", 40, "de"},
    {"192.0.2.2", 2, "de"},
    {"2001:db8:1::5", 30, "fr"},
    {"198.51.100.1", 20, "rs"},     // a code appended to the table
    {"203.0.113.9", 10, "gb"},      // "GB" is the table's gb row
    {"2001:db8:2::7", 7, "eu"},
    {"198.51.100.200", 5, ""},      // "AP": no row
    {"2001:db8:3::1", 4, ""},       // no country in the database
    {"198.18.0.1", 3, ""},          // not in the database
    {"mail.example.de", 1, "de"},   // host names keep their rule
    {"host.example.xy", 1, ""},
    {"GW1.EXAMPLE.DE", 1, ""},
};

void fill_sites()
{
    reset_top_globals();
    cur_month = 5;
    cur_year = 2015;
    for (const site_case &s : sites) {
        put_hnode(s.name, NODE_NORMAL, s.hits, s.hits, 100u * s.hits, &t_site, &sm_htab);
        t_hit += s.hits;
        t_file += s.hits;
        t_xfer += 100.0 * s.hits;
    }
}

TEST(CountryGeo, NumericSitesPlacedByTheDatabase)
{
    in_temp_dir here;
    ASSERT_EQ(write_loc_fixture("location.db"), 0);
    for (const char *db : {"location.db", "mmdb"}) {
        SCOPED_TRACE(db);
        std::string path = std::string(db) == "mmdb" ? mmdb_fixture_path() : db;
        ASSERT_EQ(geo_open(path.c_str()), GEO_OK);
        fill_sites();
        std::string out = capture_out(top_ctry_table);
        geo_close();

        uint32_t want[COUNTRY_ROWS] = {};
        for (const site_case &s : sites)
            want[entry_of_code(s.code)] += s.hits;
        for (int i = 0; i < COUNTRY_ROWS; i++)
            EXPECT_EQ(ctry[i].count, want[i]) << ctry_code[i];
        EXPECT_NE(out.find(">Top 6 of 6 Total Countries<"), std::string::npos) << out;
        // In descending order of hits: Germany 43, France 30, Serbia 20, the
        // unknown 14, Great Britain 10, the European Union 7.
        size_t at = 0;
        for (const char *row : {">Germany<", ">France<", ">Serbia<", ">Unresolved/Unknown<",
                                ">Great Britain (UK)<", ">European Union<"}) {
            size_t next = out.find(row, at);
            EXPECT_NE(next, std::string::npos) << row;
            at = next == std::string::npos ? at : next;
        }
    }
}

TEST(CountryGeo, WithoutADatabaseNumericSitesStayUnknown)
{
    in_temp_dir here;
    geo_close();
    fill_sites();
    capture_out(top_ctry_table);
    EXPECT_EQ(ctry[0].count, 123u);  // every numeric site, and the two unplaced names
    EXPECT_EQ(ctry[entry_of_code("de")].count, 1u);
}

} // namespace
