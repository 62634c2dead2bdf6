// tests/record/cleanup_test.cpp -- the request turned into the URL, the
// referrer normalised and the agent reduced by clean_record().
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "tally/nlist.h"

// Runs clean_record() on sample log fields and compares the text it leaves behind. The input and
// the result share the globals log_rec and log_len: start() resets the settings and lists, fill()
// writes the raw request, referrer and agent, and clean_record() then rewrites them in place. That
// order has to hold for each sample, because list entries and the agent level would otherwise
// carry over from the one before. Extra index aliases go in after start(), which puts "index." at
// the head of the list.
static void start(int level = 0)
{
    reset_settings();
    reset_lists();
    add_nlist("index.", &index_alias);
    mangle_agent = level;
}

// The fields and their lengths, as the parser leaves them.
static void fill(const char *url, const char *refer, const char *agent)
{
    snprintf(log_rec.url, sizeof log_rec.url, "%s", url);
    snprintf(log_rec.refer, sizeof log_rec.refer, "%s", refer);
    snprintf(log_rec.agent, sizeof log_rec.agent, "%s", agent);
    // The lengths are measured on the stored copy. snprintf() returns the length before
    // truncation, which would point past the end of a field that was cut.
    log_len.url = strlen(log_rec.url);
    log_len.refer = strlen(log_rec.refer);
    log_len.agent = strlen(log_rec.agent);
}

// A null want means that the loop makes no comparison for the row.
struct text_case {
    const char *in, *want;
};

TEST(CleanRecord, RequestBecomesUrl)
{
    // The request is split at blanks before escapes are decoded, so the blank from "%20" stays in
    // the URL. An escape with one digit takes it as the high half of the byte: "%2" gives 0x20, a
    // blank, and "%7" gives 0x70, "p". An alias counts directly after a "/" or at the start, and a
    // URL it leaves empty becomes "/".
    static const text_case cases[] = {
        {"\"GET /dir/index.html HTTP/1.0\"", "/dir/"},
        {"\"-\"", "-"},
        {"\"-x y\"", "-"},
        {"\"GET //a/b HTTP/1.0\"", "/a/b"},
        {"\"GET /a%20b?x=1 HTTP/1.0\"", "/a b"},
        {"\"GET\"", "\"GET\""},               // one word keeps its quotes
        {"\"", "\""},
        {"\"GET /\"", "/"},
        {"\"GET / HTTP/1.0\"", "/"},
        {"\"GET /index.html HTTP/1.0\"", "/"},
        {"\"GET index.html\"", "/"},
        {"\"GET /reindex.html HTTP/1.0\"", "/reindex.html"},
        {"\"GET /index2/x.html\"", "/index2/x.html"},
        {"\"GET /a/reindex.html/index.html\"", "/a/reindex.html/index.html"},  // first occurrence decides
        {"\"GET    /a HTTP/1.0\"", "/a"},
        {"\"GET ?x=1\"", "?x=1"},             // a "?" in first place stays
        {"\"GET /a?b?c\"", "/a"},
        {"\"GET /a%3Fb\"", "/a"},            // decoded before the query cut
        {"\"GET /a%2\"", "/a "},              // escape at the very end
        {"\"GET /a%\"", "/a%"},
        {"\"GET /a%7\"", "/ap"},
        {"\"GET /%7euser/ HTTP/1.1\"", "/~user/"},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.in);
        start();
        fill(c.in, "", "");
        clean_record(&log_len);
        EXPECT_STREQ(log_rec.url, c.want);
    }
}

// The first alias that cuts ends the search. For "/a/home.html/index.html", "index." is tried
// first and leaves "/a/home.html/"; with "home." first the result would be "/a/".
TEST(CleanRecord, IndexAliasesInListOrder)
{
    static const text_case cases[] = {
        {"\"GET /a/index.html\"", "/a/"},  // the default alias comes first
        {"\"GET /home.html\"", "/"},
        {"\"GET /a/home.html/index.html\"", "/a/home.html/"},
        {"\"GET /myhome.html\"", "/myhome.html"},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.in);
        start();
        add_nlist("home.", &index_alias);
        fill(c.in, "", "");
        clean_record(&log_len);
        EXPECT_STREQ(log_rec.url, c.want);
    }
}

TEST(CleanRecord, ReferrerNormalised)
{
    const std::string long_ref = "\"http://a.com/" + std::string(300, 'p') + "\"";
    // Not static like the other tables, since one row points into the local long_ref. Lower case
    // applies to a referrer starting with "H", up to the first "/", and on through the host where
    // "//" follows: "HTTP:/X/Y" keeps its "X". A "?" or "+" cuts the rest unless it stands in
    // first place.
    const text_case cases[] = {
        {"\"-\"", "-"},
        {"\"HTTP://WWW.Example.COM/Path/Page?q=1\"", "http://www.example.com/Path/Page"},
        {"\"HTTP://WWW.EXAMPLE.COM\"", "http://www.example.com"},
        {"\"HTTP:/X/Y\"", "http:/X/Y"},
        {"\"Hx/Y\"", "hx/Y"},
        {"\"FTP://X.COM/\"", "FTP://X.COM/"},
        {"\"a+b\"", "a"},
        {"\"+a?b\"", "+a"},
        {"\"?\"", "?"},
        {"\"", ""},
        {"\"\"", ""},
        {"ABC", "ABC"},
        {"\"http://a.com/%7Euser%2\"", "http://a.com/~user "},
        {"\"http://a.com/x%\"", "http://a.com/x%"},
        {"\"http://a.com/%3Fq\"", "http://a.com/"},  // a decoded "?" cuts too
        {long_ref.c_str(), nullptr},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.in);
        start();
        fill("\"GET /\"", c.in, "");
        clean_record(&log_len);
        if (c.want != nullptr) {
            EXPECT_STREQ(log_rec.refer, c.want);
        }
    }
    EXPECT_EQ(std::string(log_rec.refer), long_ref.substr(1, 255));
}

TEST(CleanRecord, AgentQuotesWithoutReduction)
{
    // At level 0 one opening and one closing mark go, either a quote or a bracket. In the Mozilla
    // row the quote is that mark, so the ")" before it stays.
    static const text_case cases[] = {
        {"\"Lynx/2.8\"", "Lynx/2.8"},
        {"(X11; I)", "X11; I"},
        {"\"Mozilla/4.04 [en] (X11; I; Linux)\"", "Mozilla/4.04 [en] (X11; I; Linux)"},
        {"Lynx", "Lynx"},
        {"\"", ""},
        {"(", ""},
        {"\"\"", ""},
        {"", ""},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.in);
        start(0);
        fill("\"GET /\"", "", c.in);
        clean_record(&log_len);
        EXPECT_STREQ(log_rec.agent, c.want);
    }
}

TEST(CleanRecord, AgentReducedByLevel)
{
    static const char *const msie = "\"Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)\"";
    static const char *const moz = "\"Mozilla/4.04 [en] (X11; I; Linux 2.0.33 i686)\"";
    // Levels 5 and 6 keep the major version, 4 adds one digit after the point, 2 and 3 keep the
    // whole version, and 1 or a negative level adds the platform. "MSIE" wins over a leading
    // "Mozilla". Its platform is the text between the last ";" and the ")", here "Windows 95"; for
    // Mozilla it runs from "(" to the first ";", here "X11".
    static const struct { const char *agent; int level; const char *want; } cases[] = {
        {msie, 6, "MSIE 4"},
        {msie, 5, "MSIE 4"},
        {msie, 4, "MSIE 4.0"},
        {msie, 3, "MSIE 4.01"},
        {msie, 2, "MSIE 4.01"},
        {msie, 1, "MSIE 4.01 (Windows 95)"},
        {msie, -3, "MSIE 4.01 (Windows 95)"},
        {moz, 6, "Mozilla/4"},
        {moz, 5, "Mozilla/4"},
        {moz, 4, "Mozilla/4.0"},
        {moz, 3, "Mozilla/4.04"},
        {moz, 2, "Mozilla/4.04"},
        {moz, 1, "Mozilla/4.04 (X11)"},
        {"\"Mozilla/4.04b2 [en]\"", 2, "Mozilla/4.04b2"},
        {"\"Mozilla/3.01Gold (Win95; I)\"", 1, "Mozilla/3.01Gold (Win95)"},
        {"\"Mozilla 4.0 (X)\"", 4, "Mozilla/4.0"},       // a blank separator becomes "/"
        {"\"MSIE 5.5; Win)\"", 2, "MSIE 5.5"},
        {"MSIE 5.0)", 1, "MSIE 5.0 (MSIE 5.0)"},         // no ";" or "(": from the start
        {"\"MSIE 5.0)\"", 1, "MSIE 5.0 (MSIE 5.0)"},     // as the log has it: the quote is no part
        {"(MSIE 5.0b1; Mac)", 1, "MSIE 5.0b1 (Mac)"},
        // Agents that end early: copying stops at the end in every step.
        {"Mozilla/4.0 (compatible; MSIE 4", 1, "MSIE 4"},
        {"Mozilla/4.0 (compatible; MSIE 4", 3, "MSIE 4"},
        {"Mozilla/4.0 (compatible; MSIE 4", 5, "MSIE 4"},
        {"MSIE 4.", 4, "MSIE 4."},
        {"MSIE", 1, "MSIE"},
        {"Mozilla", 1, "Mozilla"},
        {"Mozilla/", 1, "Mozilla/"},
        {"Mozilla/4.0 (", 1, "Mozilla/4.0 ()"},
        {"Mozil", 1, "Mozil"},                            // neither browser: unchanged
        {"MSI", 5, "MSI"},
        {"\"Lynx/2.8\"", 1, "Lynx/2.8"},                  // unchanged, then unquoted
        {"\"", 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.agent) + " level " + std::to_string(c.level));
        start(c.level);
        fill("\"GET /\"", "", c.agent);
        clean_record(&log_len);
        EXPECT_STREQ(log_rec.agent, c.want);
    }
}

TEST(CleanRecord, ReducedAgentNeverExceeds63)
{
    // The platform adds " (" and ")" where the agent had ";" and ")": 64 in all.
    const std::string agent = "MSIE 4.01" + std::string(30, 'a') + ";" + std::string(22, 'b') + ")";
    // 9 + 30 + 1 + 22 + 1 = 63. A shorter agent would no longer grow past the limit, and the test
    // would prove nothing.
    ASSERT_EQ(agent.size(), 63u);
    start(1);
    fill("\"GET /\"", "", agent.c_str());
    clean_record(&log_len);
    // The untruncated form has 9 + 30 + 2 + 22 + 1 = 64 characters, so the closing ")" is the one
    // that is lost.
    const std::string full = "MSIE 4.01" + std::string(30, 'a') + " (" + std::string(22, 'b') + ")";
    EXPECT_EQ(std::string(log_rec.agent), full.substr(0, 63));
}
