// tests/report/month_page_test.cpp -- the monthly page: the whole page, its
// file names, the history slot, the link bar, the totals table, the hourly
// options and a page write that fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "report/month_page.h"
#include "report/report_support.h"

namespace {

// The names in dir, sorted, each followed by a blank.
std::string dir_listing(const std::string &dir)
{
    // A directory iterator gives names in no particular order; the set sorts them so that the
    // listing can be compared as one string.
    std::set<std::string> sorted;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        sorted.insert(e.path().filename().string());
    std::string names;
    for (const auto &n : sorted)
        names += n + " ";
    return names;
}

// Runs the link bar alone, without writing a page, so a test only has to set the globals it reads.
std::string links_now()
{
    capture c;
    begin_capture(&c);
    month_links();
    return end_capture(&c);
}

std::string totals_now()
{
    capture c;
    begin_capture(&c);
    month_total_table();
    return end_capture(&c);
}

// The totals table's value in the row labelled label.
std::string total_of(const std::string &table, const char *label)
{
    // The key runs from the label through the end of its cell to the start of the value, so a
    // label matches only where its cell ends with it. The value is what stands before the next
    // tag. A missing row gives "(none)", which lets tests check that a row was left out.
    std::string key = std::string(label) + "</FONT></TD>\n<TD ALIGN=right><FONT SIZE=\"-1\"><B>";
    size_t p = table.find(key);
    if (p == std::string::npos)
        return "(none)";
    p += key.size();
    return table.substr(p, table.find('<', p) - p);
}

}  // namespace

TEST(MonthPage, WholePageAsWritten)
{
    reset_report_globals(march_epoch);
    fill_march_1999();
    in_temp_dir tmp;
    // verbose stays as the reset leaves it, and the progress line is then expected on standard
    // output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_month_html(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Generating report for March 1999\n");
    EXPECT_EQ(read_file("usage_0399.html"), fixture("report/month_0399.html"));
    EXPECT_EQ(dir_listing("."), "daily_usage_0399.gif hourly_usage_0399.gif usage_0399.html ");  // no temporary file left behind
}

TEST(MonthPage, StoresTheMonthInItsHistorySlot)
{
    reset_report_globals(march_epoch);
    fill_march_1999();
    // A month's slot is its number less one, so March is index 2. The old values differ from the
    // new ones, so a slot left as it was would show.
    hist_month[2] = 3;  // a later year in the slot is replaced all the same
    hist_year[2] = 2001;
    hist_hit[2] = 99999;
    verbose = 1;
    in_temp_dir tmp;
    write_month_html();
    EXPECT_EQ(hist_month[2], 3);
    EXPECT_EQ(hist_year[2], 1999);
    EXPECT_EQ(hist_hit[2], 400u);
    EXPECT_EQ(hist_files[2], 300u);
    EXPECT_EQ(hist_site[2], 6u);
    // 72292 / 1024 is about 70.598, so a value cut or rounded to whole kilobytes would fail.
    EXPECT_DOUBLE_EQ(hist_xfer[2], 72292.0 / 1024);  // kilobytes, fraction kept
    EXPECT_EQ(hist_fday[2], 3);
    EXPECT_EQ(hist_lday[2], 5);
    EXPECT_EQ(hist_month[1], 0);  // the other slots are left alone
}

TEST(MonthPage, FileNamesCarryMonthAndYearModulo100)
{
    // The month takes two digits, but the year modulo 100 is not padded: 2005 gives "015" for
    // January and 2000 gives "070" for July. The remainder keeps the sign of the year, so the
    // smallest int ends in -48. The period in the page's text shows the year in full. That
    // smallest int is written as a subtraction because 2147483648 itself does not fit an int.
    static const struct {
        int month, year;
        const char *page, *daily, *hourly, *period;
    } cases[] = {
        {1, 2005, "usage_015.html", "daily_usage_015.gif", "hourly_usage_015.gif", "January 2005"},
        {12, 1998, "usage_1298.html", "daily_usage_1298.gif", "hourly_usage_1298.gif",
         "December 1998"},
        {7, 2000, "usage_070.html", "daily_usage_070.gif", "hourly_usage_070.gif", "July 2000"},
        {5, 123456789, "usage_0589.html", "daily_usage_0589.gif", "hourly_usage_0589.gif",
         "May 123456789"},
        {2, -2147483647 - 1, "usage_02-48.html", "daily_usage_02-48.gif",
         "hourly_usage_02-48.gif", "February -2147483648"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        reset_report_globals(march_epoch);
        cur_month = c.month;
        cur_year = c.year;
        verbose = 1;
        in_temp_dir tmp;
        // An ASSERT, since the checks below read the page this call writes.
        ASSERT_EQ(write_month_html(), 0);
        std::string page = read_file(c.page);
        EXPECT_NE(page.find(std::string("<IMG SRC=\"") + c.daily + "\" ALT=\"Daily statistics\""),
                  std::string::npos);
        EXPECT_NE(page.find(std::string("<IMG SRC=\"") + c.hourly + "\" ALT=\"Hourly statistics\""),
                  std::string::npos);
        EXPECT_NE(page.find(std::string("Summary Period: ") + c.period + "<BR>"), std::string::npos);
    }
}

TEST(MonthPage, MonthOutsideTheCalendarWritesNothing)
{
    // The values just outside 1 to 12 on both sides, and a negative one. The empty listing shows
    // that the graphs are not written either, so the month has to be checked before any output.
    for (int month : {0, 13, -1}) {
        SCOPED_TRACE(month);
        reset_report_globals(march_epoch);
        cur_month = month;
        in_temp_dir tmp;
        EXPECT_EQ(write_month_html(), 1);
        EXPECT_EQ(dir_listing("."), "");
    }
}

TEST(MonthLinks, EachLinkUnderItsCondition)
{
    static const char *const ds = "<A HREF=\"#DAYSTATS\">[Daily Statistics]</A>\n";
    static const char *const hs = "<A HREF=\"#HOURSTATS\">[Hourly Statistics]</A>\n";
    // Each case gives the settings and counts in the order they are assigned below, then the links
    // expected between the fixed first and last lines. The daily link is in every case, and either
    // hourly setting alone brings the hourly one.
    static const struct {
        int hstats, hgraph, sites, urls, refs, t_ref, agents, t_agent, ctrys;
        std::string want;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, ds},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, std::string(ds) + hs},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, std::string(ds) + hs},
        {1, 1, 30, 30, 30, 5, 15, 7, 50,
         std::string(ds) + hs + "<A HREF=\"#TOPSITES\">[Sites]</A>\n"
             "<A HREF=\"#TOPURLS\">[URL's]</A>\n<A HREF=\"#TOPREFS\">[Referrers]</A>\n"
             "<A HREF=\"#TOPAGENTS\">[Agents]</A>\n<A HREF=\"#TOPCTRYS\">[Countries]</A>\n"},
        // referrers and agents need both a table and something counted
        {0, 0, 0, 0, 30, 0, 15, 0, 0, ds},
        {0, 0, 0, 0, 0, 5, 0, 7, 0, ds},
        {0, 0, 0, 0, 30, 5, 0, 7, 0, std::string(ds) + "<A HREF=\"#TOPREFS\">[Referrers]</A>\n"},
        {0, 0, 0, 0, 0, 5, 15, 7, 0, std::string(ds) + "<A HREF=\"#TOPAGENTS\">[Agents]</A>\n"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const auto &c = cases[i];
        SCOPED_TRACE(i);
        reset_report_globals(nullptr);
        // All nine conditions are set from the case, so none depends on what the reset left.
        hourly_stats = c.hstats;
        hourly_graph = c.hgraph;
        ntop_sites = c.sites;
        ntop_urls = c.urls;
        ntop_refs = c.refs;
        t_ref = (uint32_t)c.t_ref;
        ntop_agents = c.agents;
        t_agent = (uint32_t)c.t_agent;
        ntop_ctrys = c.ctrys;
        EXPECT_EQ(links_now(), "<SMALL>\n" + c.want + "</SMALL>\n<P>\n");
    }
}

TEST(MonthTotals, AveragesOverTheDaysFromFirstToLast)
{
    // With days = l - f + 1, the averages are hits / days and hits / (days * 24), both cut to
    // whole numbers. For 10 to 12 that is 100 / 3 = 33 and 100 / 72 = 1. From 20 to 5 the formula
    // gives -14, which must count as one day. The last case spans 4294967295 days, more than a
    // 32-bit int holds.
    static const struct {
        int f, l;
        uint32_t hits;
        const char *per_day, *per_hour;
    } cases[] = {
        {7, 7, 480, "480", "20"},          // one day: the totals, and hits / 24
        {20, 25, 600, "100", "4"},         // from the 20th: six days, 600/144
        {10, 12, 100, "33", "1"},          // truncated
        {20, 5, 480, "480", "20"},         // damaged state: never below one day
        {-2147483647, 2147483647, 480, "0", "0"},  // no overflow on the way
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + ".." + std::to_string(c.l));
        reset_report_globals(nullptr);
        f_day = c.f;
        l_day = c.l;
        t_hit = c.hits;
        std::string table = totals_now();
        EXPECT_EQ(total_of(table, "Avg Hits per Day"), c.per_day);
        EXPECT_EQ(total_of(table, "Avg Hits per Hour"), c.per_hour);
    }
}

TEST(MonthTotals, ConditionalRowsAndTheBusiestDay)
{
    reset_report_globals(nullptr);
    // Day 1 is index 0 and day 31 index 30. Taken as a signed 32-bit number, 4000000000 would be
    // negative and the 5 would win.
    tm_hit[0] = 5;
    tm_hit[30] = 4000000000u;  // compared unsigned, the last day included
    t_xfer = 1536;             // 1.5 KB prints as 2
    std::string table = totals_now();
    EXPECT_EQ(total_of(table, "Max Hits per Day"), "4000000000");
    EXPECT_EQ(total_of(table, "Total KBytes"), "2");
    EXPECT_EQ(total_of(table, "Total Unique Referrers"), "(none)");
    EXPECT_EQ(total_of(table, "Total Unique User Agents"), "(none)");
    // The blank after "Code" matters: the heading "Hits by Response Code" is followed by a tag and
    // so is not counted, only rows of single codes are.
    EXPECT_EQ(count_of(table, "Code "), 0u);
    // Two spacers with nothing between them: the heading of the response codes stays even when no
    // code was counted.
    EXPECT_NE(table.find("<FONT SIZE=\"-1\">Hits by Response Code</FONT></TH></TR>\n"
                         "<TR><TH HEIGHT=4></TH></TR>\n<TR><TH HEIGHT=4></TH></TR>\n</TABLE>\n<P>\n"),
              std::string::npos);

    // Goes on from the same globals without a reset, so the rows that were missing above can only
    // come from these four values.
    t_ref = 3;
    t_agent = 9;
    // Row 0 collects the undefined codes and is labelled without a number; the row of a known code
    // is looked up with resp_row().
    response[0].count = 2;
    response[resp_row(505)].count = 1;
    table = totals_now();
    EXPECT_EQ(total_of(table, "Total Unique Referrers"), "3");
    EXPECT_EQ(total_of(table, "Total Unique User Agents"), "9");
    EXPECT_EQ(total_of(table, "Undefined response code"), "2");
    EXPECT_EQ(total_of(table, "Code 505 - HTTP Version Not Supported"), "1");
    EXPECT_LT(table.find("Total Unique URL's"), table.find("Total Unique Referrers"));
    EXPECT_LT(table.find("Total Unique Referrers"), table.find("Total Unique User Agents"));
}

TEST(MonthPage, HourlySectionFollowsTheTwoSettings)
{
    static const char *const anchor = "<A NAME=\"HOURSTATS\"></A>\n";
    // The link follows either setting, the image only the graph setting and the table only the
    // stats setting.
    static const struct {
        int graph, stats;
        bool link, image, table;
    } cases[] = {
        {1, 1, true, true, true},
        {0, 1, true, false, true},
        {1, 0, true, true, false},
        {0, 0, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.graph) + std::to_string(c.stats));
        reset_report_globals(march_epoch);
        fill_march_1999();
        hourly_graph = c.graph;
        hourly_stats = c.stats;
        verbose = 1;
        in_temp_dir tmp;
        ASSERT_EQ(write_month_html(), 0);
        std::string page = read_file("usage_0399.html");
        EXPECT_EQ(page.find("#HOURSTATS") != std::string::npos, c.link);
        EXPECT_EQ(page.find("ALT=\"Hourly statistics\"") != std::string::npos, c.image);
        size_t table = page.find("Hourly Statistics for March 1999");
        EXPECT_EQ(table != std::string::npos, c.table);
        // With both image and table the anchor must still appear once, since the link needs a
        // single target of that name.
        EXPECT_EQ(count_of(page, anchor), c.image || c.table ? 1u : 0u);
        // Without the image, the anchor has to stand directly between the end of the table before
        // it and the start of the hourly table. The text is matched across both to pin that place.
        if (c.table && !c.image) {  // the table carries the anchor itself
            EXPECT_NE(page.find(std::string("</TABLE>\n<P>\n") + anchor +
                                "<TABLE WIDTH=510 BORDER=2 CELLSPACING=1 CELLPADDING=1>\n"
                                "<TR><TH HEIGHT=4></TH></TR>\n<TR><TH BGCOLOR=\"#C0C0C0\" "
                                "COLSPAN=10 ALIGN=center>Hourly Statistics for"),
                      std::string::npos);
        }
    }
}

TEST(MonthPage, PageThatCannotBeReplacedIsReportedAndOldOneKept)
{
    reset_report_globals(march_epoch);
    fill_march_1999();
    verbose = 1;
    in_temp_dir tmp;
    // A directory under the page's name cannot be replaced by a file. The file put into it shows
    // afterwards that nothing was removed to make room.
    ASSERT_EQ(mkdir("usage_0399.html", 0755), 0);  // refused: no regular file
    write_file("usage_0399.html/keep", "old");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_month_html(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Not a regular file, left alone: usage_0399.html\n"
              "Error: Unable to open file usage_0399.html\n");
    EXPECT_EQ(read_file("usage_0399.html/keep"), "old");
    // The graphs are written although the page is refused, and no temporary file remains.
    EXPECT_EQ(dir_listing("."), "daily_usage_0399.gif hourly_usage_0399.gif usage_0399.html ");
    EXPECT_EQ(hist_hit[2], 400u);  // the slot is stored all the same

    // The same refusal again with verbose at 0: the messages go, but the return value must still
    // report the failure.
    verbose = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_month_html(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MonthPage, FailedWriteKeepsThePreviousPage)
{
    reset_report_globals(march_epoch);
    fill_march_1999();
    verbose = 1;
    in_temp_dir tmp;
    // Written before the limit is set, and kept to compare with after the failed run.
    write_file("usage_0399.html", "previous page\n");
    // Files may not grow past 512 bytes: the page's writes fail as on a full disk.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Starts from the old limits so that only the soft one is lowered. With the hard limit
    // untouched, the process may raise the soft one again without privileges.
    struct rlimit small = old_limit;
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test has to handle.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    // The result is kept and checked only after the limit is lifted, so that the test's own output
    // is not cut off by it.
    int rc = write_month_html();
    // The limit goes back before the handler: in the other order, a write past the limit in
    // between could end the process. Both hold for the whole process and would otherwise reach
    // later tests.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(rc, 1);
    // The graphs do not fit either; each failure is reported and nothing is left behind.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to open file daily_usage_0399.gif\n"
              "Error: Unable to open file hourly_usage_0399.gif\n"
              "Error: Unable to open file usage_0399.html\n");
    // The old text survives whole only if the new page is not written over the existing file in
    // place.
    EXPECT_EQ(read_file("usage_0399.html"), "previous page\n");
    // Unlike in the test before, the graphs are missing too: each failed file must leave neither
    // its own name nor a temporary one.
    EXPECT_EQ(dir_listing("."), "usage_0399.html ");
}
