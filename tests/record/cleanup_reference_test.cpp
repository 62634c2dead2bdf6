// tests/record/cleanup_reference_test.cpp -- the field cleanup held against a
// plain, byte-by-byte reference of the same rules, over chosen and random
// requests, referrers and agents. The fast cleanup scans sixteen bytes at a
// time, reads past the text into the field's storage and moves text once;
// the reference does none of that, so any difference in what either leaves
// in log_rec shows a fault in the fast one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "base/settings.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "tally/nlist.h"

namespace {

// ---- the reference: one step at a time, each on the terminated text ----

char *ref_find(char *s, size_t len, char c1, char c2)
{
    // Looks at len bytes and does not stop at a NUL. Callers after a single character pass it
    // twice.
    for (size_t i = 0; i < len; i++)
        if (s[i] == c1 || s[i] == c2)
            return s + i;
    return nullptr;
}

char *ref_find_text(char *s, size_t len, const char *pat, size_t plen)
{
    // An empty pattern matches at the start, even in an empty text.
    if (plen == 0)
        return s;
    // Written as a sum because len - plen would wrap around for a pattern longer than the text.
    for (size_t i = 0; i + plen <= len; i++)
        if (memcmp(s + i, pat, plen) == 0)
            return s + i;
    return nullptr;
}

size_t ref_request_word(char *url, size_t len, char **word)
{
    *word = url;
    // Past this test url[1] can be read: for a text of one character it is the terminating NUL.
    if (len == 0)
        return 0;
    // A request that starts with "- after its quote is cut to a lone '-', whatever follows; the
    // caller's terminator drops the rest.
    if (url[1] == '-') {
        url[0] = '-';
        return 1;
    }
    // Without a blank the whole text is the word, quotes included: "GET" in its quotes stays five
    // characters long.
    char *p = ref_find(url, len, ' ', ' '), *end = url + len;
    if (p == nullptr)
        return len;
    // Needs no check against end, since the terminating NUL is not a blank.
    while (*p == ' ')
        p++;
    // Drops one slash and no more: //a/b becomes /a/b, and /// becomes //.
    if (p[0] == '/' && p[1] == '/')
        p++;
    // The word ends at a blank or a quote, so /a"b" gives /a. If nothing but the closing quote
    // follows the blanks, the word is empty.
    char *stop = ref_find(p, (size_t)(end - p), ' ', '"');
    *word = p;
    return stop ? (size_t)(stop - p) : (size_t)(end - p);
}

size_t ref_cut_index_alias(char *url, size_t len)
{
    for (nlist *a = index_alias; a != nullptr; a = a->next) {
        // Just the first place where an alias occurs is tried. With the alias "index.",
        // /reindex.html/index.html is found inside "reindex.", where no slash stands before it, so
        // the later one is not looked at and the URL stays whole.
        char *p = ref_find_text(url, len, a->string, a->len);
        if (p == nullptr || (p != url && p[-1] != '/'))
            continue;
        *p = '\0';
        // An alias at the very start leaves "/", not an empty URL: index.html becomes /, while
        // /a/index.html becomes /a/.
        if (p == url) {
            url[0] = '/';
            url[1] = '\0';
            return 1;
        }
        return (size_t)(p - url);
    }
    return len;
}

size_t ref_clean_url(char *url, size_t len)
{
    char *word;
    size_t n = ref_request_word(url, len, &word);
    // The word lies inside url itself, so the two ranges can overlap and memcpy would not do.
    memmove(url, word, n);
    url[n] = '\0';
    // Comes before the two cuts, so that they see the unescaped text: in /a%3Fb the escape becomes
    // a '?' and the URL ends as /a.
    n = unescape_len(url, n);
    // The first character is passed over, so a leading '?' stays: ?a?b becomes ?a. The test of n
    // also keeps n - 1 from wrapping when the word is empty.
    char *q = n > 1 ? ref_find(url + 1, n - 1, '?', '?') : nullptr;
    if (q != nullptr) {
        *q = '\0';
        n = (size_t)(q - url);
    }
    return ref_cut_index_alias(url, n);
}

size_t ref_strip_ends(char *s, size_t len)
{
    // A lone quote or bracket has no second end to strip; len - 2 below would wrap around.
    if (len < 2) {
        s[0] = '\0';
        return 0;
    }
    // Takes off the last character whatever it is, as callers look at the first one alone. A text
    // whose closing quote is missing loses its last letter.
    memmove(s, s + 1, len - 2);
    s[len - 2] = '\0';
    return len - 2;
}

char ref_lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 'a' - 'A') : c; }

size_t ref_clean_referrer(char *ref, size_t len)
{
    // The order of the steps shapes the result: ends off, unescape, cut at '?' or '+', lower the
    // scheme and host, and the limit of 255 last, so that it counts unescaped characters.
    if (ref[0] == '"')
        len = ref_strip_ends(ref, len);
    len = unescape_len(ref, len);
    if (len >= 2) {
        // Starts at the second character: +a?b keeps its '+' and becomes +a.
        char *q = ref_find(ref + 1, len - 1, '?', '+');
        if (q != nullptr) {
            *q = '\0';
            len = (size_t)(q - ref);
        }
    }
    // The first letter alone decides, not the whole scheme, so Hx/Y becomes hx/Y.
    if (ref[0] == 'h' || ref[0] == 'H') {
        char *p = ref;
        for (; *p && *p != '/'; p++)
            *p = ref_lower(*p);
        if (p[0] == '/' && p[1] == '/') {
            for (p += 2; *p && *p != '/'; p++)
                *p = ref_lower(*p);
        }
    }
    if (len > 255) {
        ref[255] = '\0';
        len = 255;
    }
    return len;
}

// The whole cleanup on rec, as clean_record does it on log_rec.
void ref_clean(log_struct *rec, log_lengths *lens)
{
    lens->url = ref_clean_url(rec->url, lens->url);
    lens->refer = ref_clean_referrer(rec->refer, lens->refer);
    size_t n = lens->agent;
    // Mangling comes before the ends are stripped, so the test below looks at the first character
    // of the reduced text. That text and its NUL have to fit the 64 bytes of reduced.
    if (mangle_agent != 0) {
        char reduced[64];
        mangle_agent_text(rec->agent, mangle_agent, reduced);
        n = strlen(reduced);
        memcpy(rec->agent, reduced, n + 1);
    }
    if (rec->agent[0] == '"' || rec->agent[0] == '(')
        n = ref_strip_ends(rec->agent, n);
    lens->agent = n;
}

// ---- the comparison ----

void start_aliases(int set)
{
    // Callers set mangle_agent after this call, because the settings are reset here.
    reset_settings();
    reset_lists();
    add_nlist("index.", &index_alias);
    if (set == 1)
        add_nlist("home.", &index_alias);
    // Set 2 adds an alias of a single letter and one that ends in a slash itself.
    if (set == 2) {
        add_nlist("a", &index_alias);
        add_nlist("x/", &index_alias);
    }
}

// Fills the fields cut at their storage like the parser does, and poisons
// the storage after each text so a read past the text cannot go unseen.
void fill_fields(const std::string &url, const std::string &refer, const std::string &agent,
                 char poison)
{
    // The poison goes in first; snprintf then writes the text and one NUL, and what lies behind
    // keeps the poison.
    memset(&log_rec, poison, sizeof log_rec);
    snprintf(log_rec.url, sizeof log_rec.url, "%s", url.c_str());
    snprintf(log_rec.refer, sizeof log_rec.refer, "%s", refer.c_str());
    snprintf(log_rec.agent, sizeof log_rec.agent, "%s", agent.c_str());
}

// Runs both cleanups over the same fields; true when they agree.
::testing::AssertionResult same_cleanup(const std::string &url, const std::string &refer,
                                        const std::string &agent, char poison = 'x')
{
    fill_fields(url, refer, agent, poison);
    // Copied before clean_record changes log_rec in place, so both cleanups start from the same
    // bytes, poison included.
    log_struct want = log_rec;
    log_lengths want_lens = {};
    want_lens.url = strlen(want.url);
    want_lens.refer = strlen(want.refer);
    want_lens.agent = strlen(want.agent);
    ref_clean(&want, &want_lens);

    log_lengths got = {};
    got.url = strlen(log_rec.url);
    got.refer = strlen(log_rec.refer);
    got.agent = strlen(log_rec.agent);
    clean_record(&got);
    std::string fault;
    // Text and length are compared, but not the bytes behind the NUL, which the two may leave
    // different.
    if (strcmp(log_rec.url, want.url) != 0 || got.url != want_lens.url)
        fault += std::string(" url [") + log_rec.url + "] want [" + want.url + "]";
    if (strcmp(log_rec.refer, want.refer) != 0 || got.refer != want_lens.refer)
        fault += std::string(" refer [") + log_rec.refer + "] want [" + want.refer + "]";
    if (strcmp(log_rec.agent, want.agent) != 0 || got.agent != want_lens.agent)
        fault += std::string(" agent [") + log_rec.agent + "] want [" + want.agent + "]";
    // Catches a length that both cleanups agree on although it does not fit the text.
    if (got.url != strlen(log_rec.url) || got.refer != strlen(log_rec.refer) ||
        got.agent != strlen(log_rec.agent))
        fault += " lengths do not match the texts";
    if (fault.empty())
        return ::testing::AssertionSuccess();
    // Shows the texts as passed in, since the fields have been overwritten by now.
    return ::testing::AssertionFailure() << "url [" << url << "] refer [" << refer << "] agent ["
                                         << agent << "]:" << fault;
}

TEST(CleanupReference, ChosenFields)
{
    const std::string url127 = "\"GET /" + std::string(130, 'u');
    // 6 + 119 + 2 = 127 characters, with the '?' next to last.
    const std::string url_q127 = "\"GET /" + std::string(119, 'v') + "?x";
    const std::string ref1023 = "\"http://a.com/" + std::string(1100, 'r');
    const std::string ref_esc = "\"http://a.com/" + std::string(300, '%') + "41\"";
    const std::string ref_late_esc = "\"HTTP://A.COM/" + std::string(260, 'b') + "%41\"";
    // Without its quotes this has 253 characters before the first escape. Unescaping adds ABCDEF
    // and a '?', the cut at the '?' leaves 259, and the limit of 255 keeps just A and B of the six
    // letters.
    const std::string ref_esc_cut = "\"http://a.com/" + std::string(240, 'c') + "%41%42%43%44%45%46%3F\"";
    const char *const urls[] = {
        "", "\"", "\"\"", "\"-", "\"-\"", "\"GET\"", "\"GET /\"", "\"GET  \"", "\"GET \"",
        "\"GET     \"", "\"   \"", "\" /a\"", "\"GET //a/b HTTP/1.0\"", "\"GET ///\"",
        "\"GET //\"", "\"GET /\" x", "\"GET /a\"b\"", "\"GET /a%41 HTTP/1.0\"",
        "\"GET /a%2\"", "\"GET /a%\"", "\"GET /a%%41\"", "\"GET /a%00\"", "\"GET /a%7F\"",
        "\"GET /a%3Fb\"", "\"GET %3Fa?b\"", "\"GET ?a?b\"", "\"GET /a?b%41\"", "\"GET /a+b\"",
        "\"GET index.html\"", "\"GET /index.html\"", "\"GET /a/index.html\"",
        "\"GET /reindex.html/index.html\"", "\"GET /a/in%64ex.html\"", "\"GET /index.\"",
        "\"GET /index\"", "\"GET /x/home.html?index.\"", "\"GET?x\"", "\"?\"", "\"GET ?\"",
        "\"GET /a\tb HTTP/1.0\"", url127.c_str(), url_q127.c_str(),
    };
    const char *const refs[] = {
        "", "\"", "\"\"", "-", "\"-\"", "\"h\"", "\"H\"", "\"?\"", "\"+\"", "\"a+b\"",
        "\"+a?b\"", "\"HTTP://WWW.EXAMPLE.COM/Path?Q\"", "\"HTTP://WWW.EXAMPLE.COM\"",
        "\"HTTP:/X/Y\"", "\"Hx/Y\"", "\"HTTP://\"", "\"HTTP:///A\"", "HTTP://A.COM/B",
        "\"HtTp://A%2FB.COM/C\"", "\"http://a.com/%7Euser%2\"", "\"http://a.com/x%\"",
        "\"http://a.com/%3Fq\"", "\"%41%42\"", "\"%48TTP://A.COM/\"", "\"%2b\"",
        "\"x%2\"", "\"x%%41\"", "\"x%00\"", ref1023.c_str(), ref_esc.c_str(),
        ref_late_esc.c_str(), ref_esc_cut.c_str(),
    };
    const char *const agents[] = {"", "\"", "(", "\"\"", "Lynx", "\"Lynx/2.8\"", "(X11; I)",
                                  "\"Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)\""};
    for (int set = 0; set < 3; set++) {
        for (const char *u : urls) {
            for (const char *r : refs) {
                start_aliases(set);
                // The referrer's length picks one of the eight agents, which mixes them in without
                // a further loop.
                EXPECT_TRUE(same_cleanup(u, r, agents[strlen(r) % 8]));
            }
        }
        // Level 0 leaves the agent unmangled; the URL and referrer merely vary along with the
        // loops.
        for (int level = 0; level <= 6; level++) {
            for (const char *a : agents) {
                start_aliases(set);
                mangle_agent = level;
                EXPECT_TRUE(same_cleanup(urls[set], refs[level], a));
            }
        }
    }
}

// Texts whose parts end near the places where the cleanup changes its way
// of reading: 16, 32 and 64 bytes into the field.
TEST(CleanupReference, PartsAtChunkEdges)
{
    start_aliases(0);
    // Behind the opening quote the scheme part is a characters long, so its slashes stand at a and
    // a + 1 and the host starts at a + 2, which is 32 for a = 30.
    for (size_t a = 26; a < 38; a++) {
        for (size_t host = 0; host < 8; host++) {
            for (const char *tail : {"", "/Cc", "/Cc?q", "?Q", "+P/Q"}) {
                std::string ref = "\"H" + std::string(a - 1, 'A') + "//" + std::string(host, 'B') + tail + "\"";
                EXPECT_TRUE(same_cleanup("\"GET /\"", ref, ""));
                // Here one slash follows the first part, so the host keeps its capitals unless it
                // is empty, when two slashes meet. There is no closing quote, and the last
                // character is stripped in its place.
                ref = "\"hTTP:" + std::string(a - 5, 'A') + "/" + std::string(host, 'B') + "/" + tail;
                EXPECT_TRUE(same_cleanup("\"GET /\"", ref, ""));
            }
        }
    }
    for (size_t len = 56; len < 70; len++) {
        for (const char *end : {"", "?", "?x", "%41", "+", "/", "\""}) {
            std::string ref = "\"http://A.B/" + std::string(len - 12, 'p') + end;
            EXPECT_TRUE(same_cleanup("\"GET /\"", ref.substr(0, len) + "\"", ""));
            EXPECT_TRUE(same_cleanup("\"GET /\"", ref.substr(0, len), ""));
            std::string url = "\"GET /" + std::string(len - 6, 'u') + end;
            EXPECT_TRUE(same_cleanup(url.substr(0, len), "", ""));
            EXPECT_TRUE(same_cleanup(url.substr(0, len) + " HTTP/1.0\"", "", ""));
            url = "\"GET /" + std::string(len - 12, 'u') + "index." + end;
            EXPECT_TRUE(same_cleanup(url.substr(0, len), "", ""));
        }
    }
    // The word starts at 1 + method + blanks, from 12 to 39, and so on both sides of 16 and 32.
    for (size_t method = 10; method < 20; method++) {
        for (size_t blanks = 1; blanks < 20; blanks++) {
            std::string url = "\"" + std::string(method, 'M') + std::string(blanks, ' ') + "/a b\"";
            EXPECT_TRUE(same_cleanup(url, "", ""));
            url = "\"" + std::string(method, 'M') + std::string(blanks, ' ') + "//index.html\"";
            EXPECT_TRUE(same_cleanup(url, "", ""));
        }
    }
}

// Random text from pieces that meet the cleanup's rules.
struct text_maker {
    std::mt19937 rng;
    // n must be at least 1, as n - 1 would wrap around for 0; the result runs from 0 to n - 1.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

    std::string piece(bool referrer)
    {
        static const char *const pieces[] = {
            "/", "//", "a", "B", "index.", "home.", "in", "x/", "%", "%41", "%2", "%%", "%00",
            "%3F", "%2B", "%7e", "%7F", "%2f", "?", "+", " ", "\"", "-", ".", "h", "H",
            "HTTP://", "http://", "WWW.", "Example", ".COM", "%20", "q=1&r=2", "Z", "~", ":",
        };
        std::string s = pieces[pick(sizeof pieces / sizeof pieces[0])];
        // One piece in eight gets a run of up to 299 equal characters, enough to pass the
        // referrer's limit of 255 by itself.
        if (referrer && pick(8) == 0)
            s += std::string(pick(300), "abcXYZ/"[pick(7)]);
        return s;
    }

    std::string request()
    {
        static const char *const methods[] = {"GET", "POST", "", "-", "HEAD", "G"};
        std::string s = "\"";
        if (pick(10) != 0)
            s += methods[pick(6)];
        // One request in eight has no blank after the method; the others have one to four, mostly
        // one.
        if (pick(8) != 0)
            s += std::string(1 + (pick(4) == 0 ? pick(4) : 0), ' ');
        if (pick(3) == 0)
            s += "/";
        // n is drawn once, before the loop, and gives 0 to 11 pieces.
        for (size_t i = 0, n = pick(12); i < n; i++)
            s += piece(false);
        if (pick(4) == 0)
            s += std::string(pick(130), "uvw/."[pick(5)]);
        if (pick(2) == 0)
            s += " HTTP/1.0";
        if (pick(4) != 0)
            s += "\"";
        return s;
    }

    std::string referrer()
    {
        static const char *const starts[] = {"http://", "HTTP://", "hTtP://", "H", "h",
                                              "ftp://", "", "-", "?", "+", "%48"};
        std::string s = pick(6) == 0 ? "" : "\"";
        // The number given to pick must match the entries of the table, here 11.
        s += starts[pick(11)];
        for (size_t i = 0, n = pick(14); i < n; i++)
            s += piece(true);
        if (pick(2) == 0)
            s += "\"";
        return s;
    }

    std::string agent()
    {
        static const char *const agents[] = {
            "\"Mozilla/4.04 [en] (X11; I; Linux)\"", "\"Mozilla/4.0 (compatible; MSIE 5.0; Win)\"",
            "\"Lynx/2.8\"", "(X11; I)", "\"", "", "(", "Wget"};
        return agents[pick(8)];
    }
};

TEST(CleanupReference, RandomFields)
{
    // The fixed seed makes the case number of a failure lead to the same texts when the same build
    // runs again.
    text_maker m{std::mt19937(20240101u)};
    // Besides the plain 'x' and the NUL, these are characters the cleanup acts on, so one taken
    // from behind the text is likely to change the result.
    const char poisons[] = {'x', '%', ' ', '"', '?', '/', '\0'};
    for (int i = 0; i < 200000; i++) {
        start_aliases((int)m.pick(3));
        mangle_agent = m.pick(4) == 0 ? (int)m.pick(7) : 0;
        std::string u = m.request(), r = m.referrer(), a = m.agent();
        // Stops at the first difference instead of reporting up to 200000 of them.
        ASSERT_TRUE(same_cleanup(u, r, a, poisons[m.pick(sizeof poisons)])) << "case " << i;
    }
}

}  // namespace
