// tests/report/country_table_test.cpp -- the usage-by-country section: the
// sums per country, the selection order, the heading and the rows.
//
// Sites with numeric addresses land in entry 0 whatever the country table
// holds; other countries get their counts set directly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "report/month_page.h"
#include "support/run_program.h"
#include "tally/country.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "top_setup.h"

enum { CTRY_COM = 1, CTRY_AT = 22, CTRY_DE = 63 };

static void set_country(int e, const char *desc, uint32_t count, uint32_t files, double xfer)
{
    ctry[e].desc = desc;
    ctry[e].count = count;
    ctry[e].files = files;
    ctry[e].xfer = xfer;
}

// Two numeric sites (one hidden) in entry 0, a group that must add nothing,
// Germany ahead, and US Commercial tied with entry 0.
static void fill_month()
{
    reset_top_globals();
    cur_month = 3;
    cur_year = 1999;
    add_nlist("10.*", &hidden_sites);
    put_hnode("192.168.1.2", NODE_NORMAL, 4, 2, 16777217, &t_site, &sm_htab);
    put_hnode("10.0.0.1", NODE_NORMAL, 2, 1, 0, &t_site, &sm_htab);
    put_hnode("*.grp", NODE_GROUP, 50, 50, 999, &ul_bogus, &sm_htab);
    set_country(CTRY_DE, "Germany", 8, 5, 1024);
    set_country(CTRY_COM, "US Commercial", 6, 0, 0);
    t_hit = 20;
    t_file = 10;
    // 16777217 bytes are 16.775...% of this in double precision but 16.77%
    // once converted to single precision, as the bytes column does.
    t_xfer = 100013211;
}

TEST(CountryTable, SectionByteForByteForAnyLargeN)
{
    // 300 slots are more than the 271 entries: the empty ones are passed over.
    static const int slot_counts[] = {3, 50, 271, 300};
    for (int n : slot_counts) {
        SCOPED_TRACE(n);
        in_temp_dir here;
        fill_month();
        ntop_ctrys = n;
        country_code guard{};
        top_ctrys[n] = &guard;  // the slot behind the N-th must stay untouched
        EXPECT_EQ(capture_out(top_ctry_table), fixture("top/countries.html"));
        EXPECT_EQ(top_ctrys[n], &guard);
        EXPECT_EQ(ctry[0].count, 6u);
        EXPECT_EQ(ctry[0].files, 3u);
        EXPECT_EQ(ctry[0].xfer, 16777217.0);
    }
}

TEST(CountryTable, EqualHitsKeepTableOrder)
{
    in_temp_dir here;
    fill_month();
    set_country(CTRY_AT, "Austria", 8, 0, 0);
    ntop_ctrys = 3;
    std::string out = capture_out(top_ctry_table);
    EXPECT_NE(out.find(">Top 3 of 4 Total Countries<"), std::string::npos);
    size_t at = out.find(">Austria<"), de = out.find(">Germany<"), un = out.find(">Unresolved/Unknown<");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(de, std::string::npos);
    ASSERT_NE(un, std::string::npos);
    EXPECT_LT(at, de);
    EXPECT_LT(de, un);
    EXPECT_EQ(out.find("US Commercial"), std::string::npos);
    EXPECT_EQ(top_ctrys[0], &ctry[CTRY_AT]);
    EXPECT_EQ(top_ctrys[1], &ctry[CTRY_DE]);
    EXPECT_EQ(top_ctrys[2], &ctry[0]);
}

TEST(CountryTable, OnlyGroupSitesGiveTopZeroOfZero)
{
    in_temp_dir here;
    reset_top_globals();
    cur_month = 1;
    cur_year = 2005;
    put_hnode("*.example", NODE_GROUP, 5, 5, 100, &ul_bogus, &sm_htab);
    t_hit = 5;
    std::string out = capture_out(top_ctry_table);
    EXPECT_NE(out.find(">Top 0 of 0 Total Countries<"), std::string::npos);
    EXPECT_EQ(out.find("<TR><TD"), std::string::npos);
    EXPECT_EQ(ctry[0].count, 0u);
}

TEST(CountryTable, ChartFileNameFollowsTheMonth)
{
    static const struct {
        int month, year;
        const char *img;
    } cases[] = {
        {12, 1998, "<IMG SRC=\"ctry_usage_1298.gif\""},
        {1, 2005, "<IMG SRC=\"ctry_usage_015.gif\""},
        {3, 1999, "<IMG SRC=\"ctry_usage_0399.gif\""},
        {7, 2147483647, "<IMG SRC=\"ctry_usage_0747.gif\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.img);
        in_temp_dir here;
        reset_top_globals();
        cur_month = c.month;
        cur_year = c.year;
        std::string out = capture_out(top_ctry_table);
        EXPECT_EQ(out.rfind("<A NAME=\"TOPCTRYS\"></A>\n", 0), 0u);
        EXPECT_NE(out.find(c.img), std::string::npos);
    }
}
