// tests/report/kind_tables_test.cpp -- the tables of URLs not found,
// browsers, systems and robots as the monthly page writes them: byte for
// byte, ties in walking order, hidden URLs, N above the entries, referrers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report/month_page.h"
#include "tally/kinds.h"
#include "top_setup.h"

namespace {

// Gives each test the same month totals, which are the denominators of the percent columns: 8 of
// 40 hits print as 20.00%, 10 of 20 files as 50.00%, 51200 of 102400 bytes as 50.00%. A change to
// a total here changes the expected percentages in the tests below.
struct KindTables : testing::Test {
    void SetUp() override
    {
        reset_top_globals();
        t_hit = 40;
        t_file = 20;
        t_xfer = 102400;
    }
    void TearDown() override
    {
        // Empties the tables and pattern lists the tests fill, so that no entry or hidden pattern
        // reaches the next test.
        clear_month();
        reset_lists();
    }
};

const char *const spacer = "<TR><TH HEIGHT=4></TH></TR>\n";

// colspan must equal the columns of the table below it: 5 for URLs not found (#, two for hits,
// URL, referrer), 8 for the share tables.
std::string heading(int colspan, const char *text)
{
    return std::string("<TABLE WIDTH=510 BORDER=2 CELLSPACING=1 CELLPADDING=1>\n") + spacer +
           "<TR><TH BGCOLOR=\"#C0C0C0\" ALIGN=CENTER COLSPAN=" + std::to_string(colspan) + ">" +
           text + "</TH></TR>\n" + spacer;
}

// The three cells both kinds of row begin with; the caller opens and closes the row. pct comes as
// finished text, so the expected rounding is spelled out in the test and not computed a second
// time.
std::string hit_cells(int pos, int hits, const char *pct)
{
    return "<TD ALIGN=center><FONT SIZE=\"-1\"><B>" + std::to_string(pos) +
           "</B></FONT></TD>\n<TD ALIGN=right><FONT SIZE=\"-1\"><B>" + std::to_string(hits) +
           "</B></FONT></TD>\n<TD ALIGN=right><FONT SIZE=\"-2\">" + pct + "</FONT></TD>\n";
}

// url and ref go in unchanged, so the caller passes them already escaped and, where one is
// expected, with the link around them. An empty ref stands for a URL without a referrer.
std::string nf_row(int pos, int hits, const char *pct, const char *url, const char *ref)
{
    return std::string("<TR>\n") + hit_cells(pos, hits, pct) +
           "<TD ALIGN=left><FONT SIZE=\"-1\">" + url +
           "</FONT></TD>\n<TD ALIGN=left><FONT SIZE=\"-1\">" + ref + "</FONT></TD></TR>\n";
}

// Without ref the URL gets no referrer node. The ASSERT macros need a void function, and a failure
// leaves only this helper: the calling test goes on.
void add_nf(const char *url, uint32_t hits, const char *ref = nullptr, uint32_t ref_hits = 0)
{
    fnode *u = put_fnode(url, strlen(url), hits, &nf_htab);
    ASSERT_NE(u, nullptr);
    if (ref != nullptr) {
        ASSERT_EQ(put_fref(u, ref, strlen(ref), ref_hits, &nf_htab), 0);
    }
}

TEST_F(KindTables, NotFoundByteForByte)
{
    ntop_notfound = 10;  // more than the four URLs listed
    add_nlist("/hidden*", &hidden_urls);
    // "Aa" and "BB" share a bucket: at equal hits the older Aa stands first,
    // and of the three at 4 the one of the highest bucket first.
    add_nf("/gone.html", 8, "http://a.example/<page>", 3);
    add_nf("Aa", 4, "- (Direct Request)", 4);
    // Only the http referrer above is expected as a link; this one and the direct request must
    // come out as plain text.
    add_nf("BB", 4, "javascript:alert(1)", 1);
    // Has the most hits and would lead the table if it were listed. Hidden, it still counts in the
    // total, hence "Top 4 of 5".
    add_nf("/hidden/x", 20, "http://b.example/", 20);
    add_nf("/x?&y", 4);
    std::string want = std::string("<A NAME=\"TOPNOTFOUND\"></A>\n") +
                       heading(5, "Top 4 of 5 Total URL's Not Found") +
                       "<TR><TH BGCOLOR=\"#C0C0C0\" ALIGN=center><FONT SIZE=\"-1\">#</FONT></TH>\n"
                       "<TH BGCOLOR=\"#008040\" ALIGN=center COLSPAN=2><FONT SIZE=\"-1\">Hits</FONT></TH>\n"
                       "<TH BGCOLOR=\"#00E0FF\" ALIGN=center><FONT SIZE=\"-1\">URL</FONT></TH>\n"
                       "<TH BGCOLOR=\"#00E0FF\" ALIGN=center><FONT SIZE=\"-1\">Most Frequent Referrer</FONT></TH></TR>\n" +
                       spacer +
                       nf_row(1, 8, "20.00%", "/gone.html",
                              "<A HREF=\"http://a.example/&lt;page&gt;\">http://a.example/&lt;page&gt;</A>") +
                       nf_row(2, 4, "10.00%", "/x?&amp;y", "") +
                       nf_row(3, 4, "10.00%", "Aa", "- (Direct Request)") +
                       nf_row(4, 4, "10.00%", "BB", "javascript:alert(1)") + spacer +
                       "</TABLE>\n<P>\n";
    // The expected order of the three URLs with 4 hits rests on these hash values. If the hash
    // function changes, this stops the test with the reason instead of a long difference between
    // two pages.
    ASSERT_LT(hash("BB"), hash("/x?&y"));
    EXPECT_EQ(capture_out(top_notfound_table), want);
}

TEST_F(KindTables, NotFoundKeepsTheTopNAndWritesNothingWhenAllAreHidden)
{
    ntop_notfound = 1;
    add_nf("/a", 2);
    add_nf("/b", 3);
    std::string one = capture_out(top_notfound_table);
    EXPECT_NE(one.find("Top 1 of 2 Total URL's Not Found"), std::string::npos);
    EXPECT_NE(one.find("/b"), std::string::npos);
    // The "<" is the start of the tag that closes the cell, so this matches only text that ends in
    // /a.
    EXPECT_EQ(one.find("/a<"), std::string::npos);

    // Leaves /c as the only entry, and hidden. The table must then vanish altogether, heading and
    // anchor included.
    clear_month();
    add_nlist("*", &hidden_urls);
    add_nf("/c", 1);
    EXPECT_EQ(capture_out(top_notfound_table), "");
}

// kb is in whole kilobytes while the tables hold bytes: 51200 bytes are passed here as 50. The
// name must be escaped already.
std::string share_row(int pos, int hits, const char *hp, int files, const char *fp, int kb,
                      const char *kp, const char *name)
{
    return std::string("<TR>\n") + hit_cells(pos, hits, hp) +
           "<TD ALIGN=right><FONT SIZE=\"-1\"><B>" + std::to_string(files) +
           "</B></FONT></TD>\n<TD ALIGN=right><FONT SIZE=\"-2\">" + fp +
           "</FONT></TD>\n<TD ALIGN=right><FONT SIZE=\"-1\"><B>" + std::to_string(kb) +
           "</B></FONT></TD>\n<TD ALIGN=right><FONT SIZE=\"-2\">" + kp +
           "</FONT></TD>\n<TD ALIGN=left><FONT SIZE=\"-1\">" + name + "</FONT></TD></TR>\n";
}

// The three double columns with # and the name make the 8 that heading() is given. The closing
// spacer is included, so rows can follow directly.
std::string share_columns(const char *name)
{
    return std::string(
               "<TR><TH BGCOLOR=\"#C0C0C0\" ALIGN=center><FONT SIZE=\"-1\">#</FONT></TH>\n"
               "<TH BGCOLOR=\"#008040\" ALIGN=center COLSPAN=2><FONT SIZE=\"-1\">Hits</FONT></TH>\n"
               "<TH BGCOLOR=\"#0080FF\" ALIGN=center COLSPAN=2><FONT SIZE=\"-1\">Files</FONT></TH>\n"
               "<TH BGCOLOR=\"#FF0000\" ALIGN=center COLSPAN=2><FONT SIZE=\"-1\">KBytes</FONT></TH>\n"
               "<TH BGCOLOR=\"#00E0FF\" ALIGN=center><FONT SIZE=\"-1\">") +
           name + "</FONT></TH></TR>\n" + spacer;
}

TEST_F(KindTables, BrowsersSystemsAndRobotsByteForByte)
{
    // Fewer than the three browsers, so IE 6 gets no row but still counts in "Top 2 of 3". The
    // other two sizes exceed their single entry.
    ntop_browsers = 2;
    ntop_systems = 5;
    ntop_robots = 5;
    // The second argument is the length of the name and must be changed with it. Then come hits,
    // files and bytes: 20 of 40, 10 of 20 and 51200 of 102400 make 50.00% three times.
    put_knode("Chrome 32", 9, 0, 20, 10, 51200, &br_htab);
    put_knode("Firefox <27>", 12, 0, 10, 5, 10240, &br_htab);
    put_knode("IE 6", 4, 0, 2, 0, 0, &br_htab);
    put_knode("Windows 7", 9, 0, 30, 15, 61440, &os_htab);
    put_knode("Googlebot", 9, 0, 8, 5, 40960, &bot_htab);
    // The three writers share one layout, so each is paired with its expected text up to the last
    // row; the loop adds the ending common to all.
    const struct {
        void (*write)();
        std::string want;
    } tables[] = {
        {top_browsers_table,
         std::string("<A NAME=\"TOPBROWSERS\"></A>\n") + heading(8, "Top 2 of 3 Total Browsers") +
             share_columns("Browser") +
             share_row(1, 20, "50.00%", 10, "50.00%", 50, "50.00%", "Chrome 32") +
             share_row(2, 10, "25.00%", 5, "25.00%", 10, "10.00%", "Firefox &lt;27&gt;")},
        {top_systems_table,
         std::string("<A NAME=\"TOPSYSTEMS\"></A>\n") +
             heading(8, "Top 1 of 1 Total Operating Systems") + share_columns("Operating System") +
             share_row(1, 30, "75.00%", 15, "75.00%", 60, "60.00%", "Windows 7")},
        {top_robots_table,
         std::string("<A NAME=\"TOPROBOTS\"></A>\n") + heading(8, "Top 1 of 1 Total Robots") +
             share_columns("Robot") +
             share_row(1, 8, "20.00%", 5, "25.00%", 40, "40.00%", "Googlebot")},
    };
    for (const auto &t : tables) {
        // The first 30 characters take in the anchor, which tells in a failure which table it was.
        SCOPED_TRACE(t.want.substr(0, 30));
        EXPECT_EQ(capture_out(t.write), t.want + spacer + "</TABLE>\n<P>\n");
    }
}

TEST_F(KindTables, EmptyTablesWriteNothing)
{
    // Sizes above zero, so the empty output comes from tables without entries and not from a size
    // of 0.
    ntop_browsers = ntop_systems = ntop_robots = ntop_notfound = 5;
    EXPECT_EQ(capture_out(top_browsers_table), "");
    EXPECT_EQ(capture_out(top_systems_table), "");
    EXPECT_EQ(capture_out(top_robots_table), "");
    EXPECT_EQ(capture_out(top_notfound_table), "");
}

} // namespace
