// tests/report/day_tables_test.cpp -- the daily and hourly tables: how many
// rows, the shares, the averages and the hourly anchor.
#include <gtest/gtest.h>

#include "report/month_page.h"
#include "report/report_support.h"

namespace {

// The daily table takes no arguments and prints straight to the output, so a test sets the
// report's globals first and then calls this. The text written between begin_capture and
// end_capture comes back as one string.
std::string daily_now()
{
    capture c;
    begin_capture(&c);
    daily_total_table();
    return end_capture(&c);
}

// Works as daily_now does, for the hourly table: set f_day, l_day, the th_ arrays and the t_
// totals before the call.
std::string hourly_now()
{
    capture c;
    begin_capture(&c);
    hourly_total_table();
    return end_capture(&c);
}

// Counts rows by the markup that opens a day or hour row, a centred bold first cell, so the number
// in the cell does not matter. Searching on from p + 1 keeps the same row from being found twice.
size_t rows_of(const std::string &table)
{
    size_t n = 0;
    const std::string row = "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>";
    for (size_t p = table.find(row); p != std::string::npos; p = table.find(row, p + 1))
        n++;
    return n;
}

// The row of the table whose first cell is n, up to the next row.
std::string row_of(const std::string &table, int n)
{
    // The closing tag right behind the number makes the match exact: asking for row 2 does not
    // find row 21, whose cell goes on with another digit.
    std::string key = "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>" + std::to_string(n) + "</B>";
    size_t p = table.find(key);
    if (p == std::string::npos)
        return "";
    // The 5 is the length of the closing row tag, so the returned text includes that tag and can
    // be compared with a whole expected row.
    return table.substr(p, table.find("</TR>", p) + 5 - p);
}

}  // namespace

TEST(DailyTable, RowsRunToTheSlotsLastDayWithinTheMonth)
{
    // Each case pairs the last day held in the slot with the rows expected. Values below 1 still
    // give one row (0 and -7 give 1), and values past the end of the month stop at 31, even the
    // largest int.
    static const struct {
        int lday;
        size_t rows;
    } cases[] = {{25, 25}, {1, 1}, {31, 31}, {0, 1}, {-7, 1}, {40, 31}, {2147483647, 31}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lday);
        reset_report_globals(nullptr);
        hist_lday[cur_month - 1] = c.lday;
        l_day = 99;  // the row count comes from the slot, not from l_day
        std::string table = daily_now();
        EXPECT_EQ(rows_of(table), c.rows);
        // The count alone would not show which days were written; finding a row numbered c.rows
        // shows that the table ends on the right day.
        EXPECT_NE(row_of(table, (int)c.rows), "");
    }
}

TEST(DailyTable, SharesOfTheMonthWithoutDividingByZero)
{
    reset_report_globals(nullptr);
    hist_lday[2] = 21;
    // The day arrays start at 0, so index 20 is day 21. Its shares are 21 of 400 hits = 5.25%, 4
    // of 4 sites = 100% and 3072 of 6144 bytes = 50%, with 3072 / 1024 = 3 in the KB column. Files
    // are 0 of 0, the case that would divide by zero, and must print 0.00%.
    tm_hit[20] = 21;  tm_file[20] = 0; tm_site[20] = 4; tm_xfer[20] = 3072;
    t_hit = 400; t_file = 0; t_site = 4; t_xfer = 6144;
    tm_site[19] = 3;  // distinct sites per day: the shares may pass 100% in sum
    std::string table = daily_now();
    EXPECT_EQ(row_of(table, 21),
              "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>21</B></FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-1\"><B>21</B></FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-2\">5.25%</FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-1\"><B>0</B></FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-2\">0.00%</FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-1\"><B>4</B></FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-2\">100.00%</FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-1\"><B>3</B></FONT></TD>\n"
              "<TD ALIGN=right><FONT SIZE=\"-2\">50.00%</FONT></TD></TR>");
    // Day 20 has 3 of the month's 4 sites, 75%, next to the 100% of day 21; a site seen on both
    // days counts in each.
    EXPECT_NE(row_of(table, 20).find(">75.00%<"), std::string::npos);
}

TEST(Percent, ZeroWhenEitherSideIsZero)
{
    // The arguments are the part and then the whole; a zero whole has to be caught before the
    // division. The last check is the plain case, 21 * 100 / 400 = 5.25.
    EXPECT_EQ(pct(0, 0), 0.0);
    EXPECT_EQ(pct(5, 0), 0.0);  // a damaged state file must not print inf or nan
    EXPECT_EQ(pct(0, 7), 0.0);
    EXPECT_DOUBLE_EQ(pct(21, 400), 5.25);
}

TEST(HourlyTable, AveragesOverTheMonthsDays)
{
    // The days are l - f + 1, so 10 to 12 gives 3: 7 files / 3 prints 2, and 3000 bytes / 3 = 1000
    // bytes prints as 1 KB. For 12 to 10 the same sum gives -1, which must count as one day, so
    // each average equals its total. The shares do not depend on the days: 10 of 20, 7 of 7 and
    // 3000 of 12000.
    static const struct {
        int f, l;
        const char *row;
    } cases[] = {
        // three days, 10 hits and 3000 bytes at 13 o'clock: 3 hits and 1 KB a day
        {10, 12,
         "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>13</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>3</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>10</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-2\">50.00%</FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>2</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>7</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-2\">100.00%</FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>1</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>3</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-2\">25.00%</FONT></TD></TR>"},
        // damaged days (last before first): taken as one day
        {12, 10,
         "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>13</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>10</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>10</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-2\">50.00%</FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>7</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>7</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-2\">100.00%</FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>3</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-1\"><B>3</B></FONT></TD>\n"
         "<TD ALIGN=right><FONT SIZE=\"-2\">25.00%</FONT></TD></TR>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + ".." + std::to_string(c.l));
        reset_report_globals(nullptr);
        f_day = c.f;
        l_day = c.l;
        // Hours index their arrays directly, without the shift by one that days have: index 13 is
        // the row labelled 13.
        th_hit[13] = 10; th_file[13] = 7; th_xfer[13] = 3000;
        t_hit = 20; t_file = 7; t_xfer = 12000;
        std::string table = hourly_now();
        // The rows are numbered 0 to 23, hence the checks that row 0 is there and row 24 is not.
        EXPECT_EQ(rows_of(table), 24u);
        EXPECT_EQ(row_of(table, 13), c.row);
        EXPECT_NE(row_of(table, 0), "");
        EXPECT_EQ(row_of(table, 24), "");
    }
}

TEST(HourlyTable, OwnAnchorOnlyWithoutTheGraph)
{
    static const char *const anchor = "<A NAME=\"HOURSTATS\"></A>\n";
    reset_report_globals(nullptr);
    hourly_graph = 1;
    EXPECT_EQ(hourly_now().find(anchor), std::string::npos);
    hourly_graph = 0;
    // A position of 0 asks for more than presence: the anchor must be the very first output, ahead
    // of the table.
    EXPECT_EQ(hourly_now().find(anchor), 0u);
}
