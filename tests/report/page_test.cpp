// tests/report/page_test.cpp -- the page frame: time of generation, the
// user's HTML lines, the title, the banner box and the footer.
#include <gtest/gtest.h>

#include <sstream>

#include "lang/lang.h"
#include "report/page.h"
#include "report/report_support.h"

namespace {

// Head and tail are captured in one piece with a marker line for the body, so a test can check
// text on either side of the join.
std::string frame_with(const char *period)
{
    capture c;
    begin_capture(&c);
    write_html_head(period);
    fputs("BODY\n", out_fp);
    write_html_tail();
    return end_capture(&c);
}

}  // namespace

// In a TZ value the sign counts westward, so CET-1 lies one hour ahead of UTC: 07:06 becomes
// 08:06. With local_time 0 the zone has to be ignored and the label reads GMT.
TEST(CurTime, FormatsSourceDateEpochInTheChosenZone)
{
    static const struct {
        const char *epoch, *tz;
        int local;
        const char *want;
    } cases[] = {
        {"922000000", "UTC", 1, "21-Mar-1999 07:06 UTC"},
        {"922000000", "CET-1", 1, "21-Mar-1999 08:06 CET"},
        {"922000000", "CET-1", 0, "21-Mar-1999 07:06 GMT"},  // -g: GMT whatever the zone
        {"0", "UTC", 0, "01-Jan-1970 00:00 GMT"},
        {"253402300799", "UTC", 0, "31-Dec-9999 23:59 GMT"},  // the latest taken
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.epoch) + " " + c.tz);
        reset_report_globals(c.epoch);
        // The reset sets the zone to UTC, so the case's own zone has to come after it; tzset makes
        // the C library read the changed variable.
        setenv("TZ", c.tz, 1);
        tzset();
        local_time = c.local;
        EXPECT_STREQ(cur_time(), c.want);
        // Compares addresses, not text: the result is the shared timestamp buffer, and a caller
        // that needs an older time has to copy it before the next call.
        EXPECT_EQ(cur_time(), timestamp);
    }
    setenv("TZ", "UTC", 1);
    tzset();
}

// A lenient number parser would take "12abc", " 5" and "+5". 253402300800 is one second past the
// end of the year 9999, and the last value does not fit in 64 bits. Each has to fall back to the
// clock.
TEST(CurTime, IgnoresSourceDateEpochThatIsNotPlainSeconds)
{
    static const char *const bad[] = {"", "-5", "12abc", " 5", "+5", "1.5",
                                      "253402300800", "99999999999999999999999"};
    for (const char *epoch : bad) {
        SCOPED_TRACE(epoch);
        reset_report_globals(epoch);
        time_t before = time(nullptr);
        cur_time();
        // The clock may tick during the call, so now is only required to lie between a reading
        // before it and one after it.
        EXPECT_GE(now, before);
        EXPECT_LE(now, time(nullptr));
        EXPECT_NE(timestamp[0], '\0');
    }
}

// The zone name has 36 letters. It may be cut or dropped, but the 17 characters of date and time
// must be complete and the text must end inside the array.
TEST(CurTime, LongZoneNameStaysInsideTheField)
{
    reset_report_globals(march_epoch);
    setenv("TZ", "<ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ>-1", 1);
    tzset();
    cur_time();
    EXPECT_LT(strlen(timestamp), sizeof timestamp);
    EXPECT_EQ(std::string(timestamp).rfind("21-Mar-1999 08:06", 0), 0u) << timestamp;
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST(PageFrame, BannerBoxIsTwelveFramedLinesNamingTheHome)
{
    reset_report_globals(march_epoch);
    std::istringstream in(frame_with("March 1999"));
    std::string line;
    std::getline(in, line);  // doctype
    std::getline(in, line);  // empty
    std::getline(in, line);  // generator comment
    for (int i = 1; i <= 12; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(std::getline(in, line));
        // 4 characters open the comment, 42 are text and 3 close it, 49 in all; the closing part
        // therefore starts at index 46.
        EXPECT_EQ(line.size(), 49u);
        EXPECT_EQ(line.substr(0, 4), "<!--");
        EXPECT_EQ(line.substr(46), "-->");
        bool blank = line.substr(4, 42) == std::string(42, ' ');
        EXPECT_EQ(blank, i == 1 || i == 4 || i == 8 || i == 12);
    }
    std::string all = frame_with("March 1999");
    EXPECT_NE(all.find(std::string("<!-- ") + home_page), std::string::npos);
    EXPECT_NE(all.find(std::string("<A HREF=\"") + home_page + "\"><STRONG>Statmill Version 1.20"),
              std::string::npos);
}

// The first head line is a body tag and takes the place of the built-in one. Each list has two
// entries, so a reversed or cut list shows.
TEST(PageFrame, UserLinesStandInTheirPlacesInListOrder)
{
    reset_report_globals(march_epoch);
    add_nlist("<BODY BGCOLOR=\"#FFFFFF\">", &html_head);
    add_nlist("<P>head two", &html_head);
    add_nlist("<P>post one", &html_post);
    add_nlist("<P>post two", &html_post);
    add_nlist("tail one", &html_tail);
    add_nlist("tail two", &html_tail);
    std::string page = frame_with("March 1999");
    EXPECT_NE(page.find("</HEAD>\n\n<BODY BGCOLOR=\"#FFFFFF\">\n<P>head two\n<H2>"),
              std::string::npos);
    EXPECT_EQ(page.find("TEXT=\"#000000\""), std::string::npos);  // no body tag of our own
    EXPECT_NE(page.find("UTC<BR>\n</STRONG></SMALL>\n<P>post one\n<P>post two\n<CENTER>\n"),
              std::string::npos);
    EXPECT_NE(page.find("</SMALL>\n</TD>\n<TD ALIGN=\"right\" VALIGN=\"top\">\ntail one\n"
                        "tail two\n</TD>\n</TR>\n</TABLE>\n"),
              std::string::npos);
    EXPECT_NE(page.find("\n</BODY>\n</HTML>\n"), std::string::npos);
    // The lists are global and would otherwise carry these lines into whatever runs next.
    reset_lists();
}

TEST(PageFrame, TitleSettingReplacesTitleAndHeading)
{
    reset_report_globals(march_epoch);
    msg_title = "Traffic of";
    std::string page = frame_with("Last 12 Months");
    EXPECT_NE(page.find(" <TITLE>Traffic of www.example.com - Last 12 Months</TITLE>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<H2>Traffic of www.example.com</H2>\n"), std::string::npos);
    // The default text must be gone from the whole page, not just from the two places checked
    // above.
    EXPECT_EQ(page.find(msg_title_default), std::string::npos);
    reset_settings();
}

// The zone is set an hour off UTC on purpose: a place that still used local time would show 08:06
// instead of 07:06.
TEST(PageFrame, GmtTimesInBothPlaces)
{
    reset_report_globals(march_epoch);
    setenv("TZ", "CET-1", 1);
    tzset();
    local_time = 0;
    std::string page = frame_with("March 1999");
    EXPECT_NE(page.find("<!-- *** Generated: 21-Mar-1999 07:06 GMT *** -->\n"), std::string::npos);
    EXPECT_NE(page.find("Generated 21-Mar-1999 07:06 GMT<BR>\n"), std::string::npos);
    setenv("TZ", "UTC", 1);
    tzset();
}
