// tests/report/index_page_test.cpp -- the main index page: the whole page,
// the graph's first month, a single month and a page write that fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "report/index_page.h"
#include "report/report_support.h"

namespace {

// Fills the slot of month m.
void put_slot(int m, int year, uint32_t hit, uint32_t files, uint32_t site, double xfer,
              int fday, int lday)
{
    // The slot depends on the month alone, so m must be 1 to 12, and a second call for the same
    // month in another year overwrites the first. February 2005 goes to index 1.
    int s = m - 1;
    hist_month[s] = m;
    hist_year[s] = year;
    hist_hit[s] = hit;
    hist_files[s] = files;
    hist_site[s] = site;
    hist_xfer[s] = xfer;
    hist_fday[s] = fday;
    hist_lday[s] = lday;
}

// February 2005 back to March 2004, with gaps and one damaged slot.
void fill_history_2005()
{
    // The order of these calls has no effect, since each month has its own slot. April to October
    // 2004 are not filled and form the gap.
    put_slot(2, 2005, 1000, 800, 50, 12345.6, 1, 10);
    put_slot(1, 2005, 3100, 2000, 120, 40000.4, 1, 31);
    put_slot(12, 2004, 100, 50, 7, 99.25, 10, 12);
    put_slot(11, 2004, 42, 21, 3, 7.0, 20, 5);  // last day before the first
    put_slot(3, 2004, 500, 400, 30, 2048.0, 1, 31);
}

}  // namespace

TEST(IndexPage, WholePageAsWritten)
{
    reset_report_globals("1109700000");  // 01-Mar-2005 18:00 UTC
    fill_history_2005();
    in_temp_dir tmp;
    testing::internal::CaptureStdout();
    // The return value, the progress line and the page are checked separately. Here verbose stays
    // as the reset left it, so the progress line is expected; the tests below set it to 1.
    EXPECT_EQ(write_main_index(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Generating summary report\n");
    EXPECT_EQ(read_file("index.html"), fixture("report/index_0205.html"));
}

TEST(IndexPage, GraphStartsAfterTheLatestMonth)
{
    // The graph covers twelve months and ends with the latest one held, so it starts with the
    // month after that, and December wraps to January. The latest is judged by year before month:
    // of March 1999 and April 1998 it is March, although 4 is greater than 3, and the answer is 4.
    static const struct {
        int months[3], years[3];
        int want;
    } cases[] = {
        {{12, 0, 0}, {1998, 0, 0}, 1},
        {{3, 4, 0}, {1999, 1998, 0}, 4},     // March 1999 back to April 1998
        {{2, 3, 12}, {2005, 2004, 2004}, 3},
        {{11, 2, 0}, {2004, 2004, 0}, 12},
        {{0, 0, 0}, {0, 0, 0}, 1},           // nothing held yet
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        reset_report_globals(nullptr);
        // A month of 0 only pads the case's arrays and fills no slot; the last case therefore runs
        // on the history as reset.
        for (int i = 0; i < 3; i++)
            if (c.months[i] != 0)
                put_slot(c.months[i], c.years[i], 1, 1, 1, 1, 1, 1);
        EXPECT_EQ(index_first_month(), c.want);
    }
}

TEST(IndexPage, SingleMonthTotalsRepeatIt)
{
    reset_report_globals("1109700000");
    put_slot(12, 1998, 100, 60, 9, 1234.6, 10, 12);
    verbose = 1;
    in_temp_dir tmp;
    ASSERT_EQ(write_main_index(), 0);
    std::string page = read_file("index.html");
    // Days 10 to 12 are three days, so the averages are 100 / 3 = 33 hits and 60 / 3 = 20 files.
    EXPECT_NE(page.find("<TR><TD><A HREF=\"usage_1298.html\"><FONT SIZE=\"-1\">December 98"
                        "</FONT></A></TD>\n<TD ALIGN=right><FONT SIZE=\"-1\">33</FONT></TD>\n"
                        "<TD ALIGN=right><FONT SIZE=\"-1\">20</FONT></TD>\n"),
              std::string::npos);
    // With one month the totals equal its own figures, in the order KB, files, hits; 1234.6 KB is
    // rounded to 1235.
    EXPECT_NE(page.find(">Totals</FONT></TH>\n"
                        "<TH BGCOLOR=\"#C0C0C0\" ALIGN=right><FONT SIZE=\"-1\">1235</FONT></TH>\n"
                        "<TH BGCOLOR=\"#C0C0C0\" ALIGN=right><FONT SIZE=\"-1\">60</FONT></TH>\n"
                        "<TH BGCOLOR=\"#C0C0C0\" ALIGN=right><FONT SIZE=\"-1\">100</FONT></TH></TR>\n"),
              std::string::npos);
    // The search starts one character into the first link, so it would find a second link to any
    // month page.
    EXPECT_EQ(page.find("usage_", page.find("usage_1298.html") + 1), std::string::npos);
}

TEST(IndexPage, DamagedSlotsAreSkippedWithoutHarm)
{
    reset_report_globals("1109700000");
    // One sound slot beside the damaged ones shows that they are skipped without ending the list.
    // Its page name is the two-digit month followed by the year without a leading zero: 05 and 3
    // give 053.
    put_slot(5, 2003, 10, 10, 1, 1, 1, 1);
    hist_month[6] = 0;   // month gone, files left: no name to show
    hist_files[6] = 5;
    hist_month[7] = 77;  // month out of range
    hist_files[7] = 5;
    hist_year[7] = 2003;
    verbose = 1;
    in_temp_dir tmp;
    ASSERT_EQ(write_main_index(), 0);
    std::string page = read_file("index.html");
    EXPECT_NE(page.find("usage_053.html"), std::string::npos);
    // Had the damaged slots been listed, their links would start with the raw month numbers, 77
    // and 00.
    EXPECT_EQ(page.find("usage_77"), std::string::npos);
    EXPECT_EQ(page.find("usage_00"), std::string::npos);
}

TEST(IndexPage, PageThatCannotBeWrittenIsReportedAndOldOneKept)
{
    reset_report_globals("1109700000");
    fill_history_2005();
    verbose = 1;
    in_temp_dir tmp;
    // A directory under the page's name makes the write fail for any user, root included, which
    // file permissions would not do. The file put inside it shows afterwards that nothing was
    // removed or replaced.
    ASSERT_EQ(mkdir("index.html", 0755), 0);
    write_file("index.html/keep", "old");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_main_index(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Not a regular file, left alone: index.html\n"
              "Error: Unable to open file index.html!\n");
    EXPECT_EQ(read_file("index.html/keep"), "old");
    size_t entries = 0;
    // The graph file may or may not be there and is not counted; any other name would be a
    // leftover of the failed write.
    for (const auto &e : std::filesystem::directory_iterator("."))
        entries += e.path().filename() == "index.html" || e.path().filename() == "usage.gif" ? 0 : 1;
    EXPECT_EQ(entries, 0u);  // the temporary file is gone
}
