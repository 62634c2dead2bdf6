// tests/e2e/run_month_page_test.cpp -- a whole run over a small log, and the
// monthly page and history file it leaves, byte for byte.
//
// runs/month.log holds 12 lines: 9 records of December 1998 (days 20, 21 and
// 23), one line that is no record (line 4) and 2 records of 2 January 1999.
// The expected files were checked line by line against these hand counts:
//  - December: 9 hits; files (code 200) are lines 1, 2, 6, 7, 8, 9 = 6; bytes
//    2048+1024+0+300+1024+4096+512+2048+0 = 11052, 10.79 KB, shown as 11.
//  - Sites a.uni.de (3 hits, 3 files, 7168 B), b.shop.com (3, 1, 2048),
//    10.1.2.3 (2, 1, 1324), c.net.fr (1, 1, 512): 4 unique sites. The tie of
//    the first two goes to the higher bucket: a.uni.de 1132, b.shop.com 661.
//  - URLs only for 200 and 304: "/" (lines 1, 3, 9; /index.html loses the
//    alias), /pics/logo.gif (2), /dir/ (1, from /dir/index.html) and /a&b.html
//    (1, written &amp;); /dir/ (bucket 1521) stands before /a&b.html (779).
//    The 404 and the 500 add no URL: 4 unique URLs.
//  - Referrers: 5 direct requests, 3 of http://www.example.org/Start.html
//    (host lower-cased, query cut, path case kept; a link), 1 about:blank
//    (no link: not http, https or ftp); the direct requests are not a link.
//  - Days run from the first day seen (20) to the last (23): 4 days, so
//    Avg Hits per Day = 9 / 4 = 2 and Avg Hits per Hour = 9 / 96 = 0; the
//    daily table ends at day 23. Max Hits per Day 4 (day 23), Max Hits per
//    Hour 3 (day 23, hour 14).
//  - Countries: US Commercial and Germany tie at 3 hits; the table order puts
//    US Commercial first; then Unresolved/Unknown (10.1.2.3) 2, France 1.
//  - January: 2 hits, 2 files, 2 sites, 4000 B = 3.9 KB, shown as 4, day 2.
//    The history is written January first: "1 1999 ..." before "12 1998 ...".
#include <gtest/gtest.h>

#include "e2e/run_support.h"

using namespace run_e2e;

namespace {

run_result run_month_log(const char *bin)
{
    temp_dir t;
    run_options opt;
    opt.files["month.log"] = fixture("runs/month.log");
    return run_in(t.path + "/work", bin, {"-n", "www.example.org", "month.log"},
                  fixed_clock(opt));
}

} // namespace

TEST(RunMonthPage, EnglishPageAndHistoryByteForByte)
{
    run_result r = run_month_log(STATMILL_BIN);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.files["usage_1298.html"], fixture("runs/month_1298.html"));
    EXPECT_EQ(r.files["statmill.hist"], fixture("runs/month.hist"));
    EXPECT_EQ(r.files["statmill.hist"], "1 1999 2 2 2 4 2 2\n12 1998 9 6 4 11 20 23\n");
    for (const char *name : {"usage_0199.html", "index.html", "usage.gif", "daily_usage_1298.gif",
                             "hourly_usage_1298.gif", "ctry_usage_1298.gif",
                             "daily_usage_0199.gif"})
        EXPECT_EQ(r.files.count(name), 1u) << name;
    EXPECT_EQ(r.err, "Skipping bad record (month.log:4)\n");
    EXPECT_NE(r.out.find("12 records (1 bad) in "), std::string::npos) << r.out;
}

TEST(RunMonthPage, GermanPageHasTheSameFiguresInGermanWords)
{
    run_result r = run_month_log(STATMILL_DE_BIN);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.files["usage_1298.html"], fixture("runs/month_1298_de.html"));
    EXPECT_EQ(r.files["statmill.hist"], fixture("runs/month.hist"));
}

TEST(RunMonthPage, FileNamesCarryTheMonthAndTheYearModulo100)
{
    static const struct {
        const char *date;
        const char *page, *daily, *row;
    } cases[] = {
        {"15/Jan/2005:10:00:00", "usage_015.html", "daily_usage_015.gif", "January 5<"},
        {"31/Dec/1998:23:59:59", "usage_1298.html", "daily_usage_1298.gif", "December 98<"},
        {"01/Mar/2010:00:00:00", "usage_0310.html", "daily_usage_0310.gif", "March 10<"},
        {"09/Sep/2000:12:00:00", "usage_090.html", "daily_usage_090.gif", "September 0<"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        run_options opt;
        opt.input = std::string("h.example.com - - [") + c.date
                    + " +0000] \"GET / HTTP/1.0\" 200 10\n";
        run_result r = run_program(STATMILL_BIN, {"-Q", "-n", "x"}, fixed_clock(opt));
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.files.count(c.page), 1u);
        EXPECT_EQ(r.files.count(c.daily), 1u);
        const std::string &index = r.files["index.html"];
        EXPECT_NE(index.find(std::string("<A HREF=\"") + c.page + "\">"), std::string::npos);
        EXPECT_NE(index.find(c.row), std::string::npos);
    }
}

TEST(RunMonthPage, DaysAndHoursCloseAtTheRightRecords)
{
    static const struct {
        std::vector<const char *> dates;
        const char *hist;
        const char *max_hour;  // Max Hits per Hour of the December page
    } cases[] = {
        // The same hour on three days: each day closes its hour, the peak is 1.
        {{"10/Dec/1998:10:00:00", "11/Dec/1998:10:00:00", "12/Dec/1998:10:00:00"},
         "12 1998 3 3 1 0 10 12\n", "1"},
        // A later day of the next month does not stretch December's last day.
        {{"20/Dec/1998:10:00:00", "25/Jan/1999:10:00:00"},
         "1 1999 1 1 1 0 25 25\n12 1998 1 1 1 0 20 20\n", "1"},
        // Two hits in one hour, then a record of another day.
        {{"20/Dec/1998:10:00:00", "20/Dec/1998:10:59:59", "21/Dec/1998:11:00:00"},
         "12 1998 3 3 1 0 20 21\n", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hist);
        run_options opt;
        for (const char *d : c.dates)
            opt.input += std::string("h.example.com - - [") + d + " +0000] \"GET / HTTP/1.0\" 200 1\n";
        run_result r = run_program(STATMILL_BIN, {"-Q", "-n", "h"}, fixed_clock(opt));
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.files["statmill.hist"], c.hist);
        EXPECT_NE(r.files["usage_1298.html"].find(std::string("Max Hits per Hour</FONT></TD>\n"
                                                              "<TD ALIGN=right><FONT SIZE=\"-1\"><B>")
                                                  + c.max_hour + "</B>"),
                  std::string::npos);
    }
}

TEST(RunMonthPage, BadDatesAreSkippedAndCounted)
{
    static const char *const dates[] = {
        "10/Dec/1998:10:-1:00", "10/Dec/1998:10:00:-1", "10/Dec/1998:10:60:00",
        "10/Dec/1998:10:00:60", "00/Dec/1998:10:00:00", "32/Dec/1998:10:00:00",
        "10/dec/1998:10:00:00", "10/Dec/-001:10:00:00",
    };
    for (const char *d : dates) {
        SCOPED_TRACE(d);
        run_options opt;
        opt.input = std::string("h.example.com - - [") + d + " +0000] \"GET / HTTP/1.0\" 200 1\n"
                    + "h.example.com - - [11/Dec/1998:10:00:00 +0000] \"GET / HTTP/1.0\" 200 1\n";
        run_result r = run_program(STATMILL_BIN, {"-n", "h"}, fixed_clock(opt));
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Error: Skipping record (bad date) (STDIN:1)\n");
        EXPECT_NE(r.out.find("2 records (1 bad) in "), std::string::npos);
        EXPECT_EQ(r.files["statmill.hist"], "12 1998 1 1 1 0 11 11\n");
    }
}

namespace {

// Where text is not valid UTF-8: the offset of the first bad byte, or npos.
size_t bad_utf8_at(const std::string &text)
{
    const unsigned char *s = (const unsigned char *)text.data();
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        size_t len = s[i] < 0x80 ? 1 : (s[i] & 0xE0) == 0xC0 ? 2 : (s[i] & 0xF0) == 0xE0 ? 3
                     : (s[i] & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > n || (len == 2 && s[i] < 0xC2))
            return i;
        for (size_t k = 1; k < len; k++)
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
        i += len;
    }
    return std::string::npos;
}

const char *const meta_line =
    "<HTML>\n<HEAD>\n <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    " <TITLE>";

}  // namespace

// Both builds declare UTF-8 and write it: the German texts in UTF-8, names
// from the log as the log has them (a URL and an agent in UTF-8),
// and a title the user gave as the user gave it.
TEST(RunMonthPage, PagesAreUtf8WithNamesAsTheLogHasThem)
{
    static const struct {
        const char *bin;
        const char *title, *countries;
    } cases[] = {
        {STATMILL_BIN, "Usage Statistics for", "[Countries]"},
        {STATMILL_DE_BIN, "Aufruf-Statistik f\xC3\xBCr", "[L\xC3\xA4nder]"},
    };
    run_options opt;
    opt.input = "a.b.de - - [23/Dec/1998:14:07:59 +0000] \"GET /caf\xC3\xA9.html HTTP/1.0\" 200 10"
                " \"-\" \"Br\xC3\xB6tchen/1.0\"\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bin);
        run_result r = run_program(c.bin, {"-Q", "-n", "x"}, fixed_clock(opt));
        ASSERT_EQ(r.status, 0);
        for (const char *name : {"usage_1298.html", "index.html"}) {
            SCOPED_TRACE(name);
            const std::string &page = r.files[name];
            EXPECT_NE(page.find(meta_line), std::string::npos);
            EXPECT_EQ(page.find("charset"), page.rfind("charset")) << "declared once";
            EXPECT_EQ(bad_utf8_at(page), std::string::npos);
            EXPECT_NE(page.find(std::string(" <TITLE>") + c.title + " x - "), std::string::npos);
        }
        const std::string &month = r.files["usage_1298.html"];
        EXPECT_NE(month.find(c.countries), std::string::npos);
        EXPECT_NE(month.find(">/caf\xC3\xA9.html<"), std::string::npos);
        EXPECT_NE(month.find(">Br\xC3\xB6tchen/1.0<"), std::string::npos);

        run_result t = run_program(c.bin, {"-Q", "-n", "x", "-t", "Stra\xC3\x9F" "enbericht"},
                                   fixed_clock(opt));
        EXPECT_NE(t.files["usage_1298.html"].find(" <TITLE>Stra\xC3\x9F" "enbericht x - "),
                  std::string::npos);
    }
}
