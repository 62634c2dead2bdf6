// Name lists: the pattern match, list order and the 80-character cut.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/settings.h"
#include "tally/nlist.h"

namespace {

struct match_case {
    const char *pattern;
    const char *str;
    int want;
};

const match_case match_cases[] = {
    {"*", "", 1},
    {"x*", "", 0},
    {"*.com", "a.com", 1},
    {"*.com", ".com", 0},
    {"*.com", "a.org", 0},
    {"*abc", "abc", 0},
    {"*abc", "xabc", 1},
    {"abc*", "abc", 1},
    {"abc*", "abcdef", 1},
    {"abc*", "xabc", 0},
    {"/cgi-bin/*", "/cgi", 0},
    {"abc", "xabcx", 1},
    {"ABC", "abc", 0},
    {"a*b", "ab", 0},
    {"a*b", "xa*by", 1},
    {"", "anything", 1},
    {"", "", 1},
    // A "*" met inside a suffix pattern while walking back matches the rest.
    {"*a*b", "xxb", 1},
    {"*a*b", "xxc", 0},
    {"*abc*", "xy", 1},
    {"*abc*", "x", 0},     // the first character is never compared
    {"**", "", 1},
    {"*a", "a", 0},
    {"*a", "ba", 1},
    {"*", "anything", 1},
    // Prefix: up to the first "*"; the "*" may stand for nothing.
    {"a*b*", "a", 1},
    {"a*b*", "ax", 1},
    {"ab*", "a", 0},
    {"a*", "a", 1},
    {"a*", "ba", 0},
    // Patterns longer than the text.
    {"*abcdef", "def", 0},
    {"abcdef*", "abc", 0},
    {"abcdef", "abc", 0},
    {"abc", "", 0},
};

// A copy of exactly len bytes with no terminator, so a read past either
// end is caught by the address sanitizer.
std::unique_ptr<char[]> exact(const char *s, size_t len)
{
    std::unique_ptr<char[]> p(new char[len ? len : 1]);
    memcpy(p.get(), s, len);
    return p;
}

TEST(IsInStr, PatternTable)
{
    reset_settings();
    for (const match_case &c : match_cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' string '" + c.str + "'");
        EXPECT_EQ(isinstr(c.str, c.pattern), c.want);
        unsigned slen = (unsigned)strlen(c.str), plen = (unsigned)strlen(c.pattern);
        auto s = exact(c.str, slen);
        auto p = exact(c.pattern, plen);
        EXPECT_EQ(isinstr_len(s.get(), slen, p.get(), plen), c.want);
    }
}

TEST(IsInStr, SpansAreNeverReadPastTheirEnds)
{
    // Each span is followed (or preceded) by bytes that would change the
    // answer if they were read.
    static const struct {
        const char *str; unsigned soff, slen;
        const char *pattern; unsigned plen;
        int want;
    } cases[] = {
        {"abc", 0, 2, "abc*", 4, 0},   // prefix walk stops at the string's end
        {"xabc", 0, 3, "abc", 3, 0},   // substring search stays in the span
        {"xab", 0, 3, "abc", 2, 1},    // pattern span "ab"
        {"Zabc", 1, 3, "*abc", 4, 0},  // suffix walk never reaches before the start
        {"abce", 0, 4, "*cd*", 3, 0},  // pattern span "*cd" is a suffix pattern
        {"ab", 0, 2, "*ab", 1, 1},     // pattern span "*" alone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.str) + " / " + c.pattern);
        EXPECT_EQ(isinstr_len(c.str + c.soff, c.slen, c.pattern, c.plen), c.want);
    }
}

TEST(IsInList, FirstEntryInListOrderWins)
{
    reset_settings();
    reset_lists();
    EXPECT_EQ(isinlist(group_sites, "a.example.com"), nullptr);
    add_nlist("*.org", &group_sites);
    add_nlist("*.com", &group_sites);
    add_nlist("*example.com", &group_sites);
    add_nlist("*.com", &group_sites);  // the same text twice is kept twice
    nlist *hit = isinlist(group_sites, "a.example.com");
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->string, "*.com");
    EXPECT_EQ(hit, group_sites->next);
    EXPECT_EQ(isinlist(group_sites, "a.net"), nullptr);
    int n = 0;
    for (nlist *e = group_sites; e; e = e->next)
        n++;
    EXPECT_EQ(n, 4);
    reset_lists();
    EXPECT_EQ(group_sites, nullptr);
}

TEST(AddNlist, LongTextKeepsFirst80WithOneWarning)
{
    reset_settings();
    reset_lists();
    std::string value(100, 'h');
    value[79] = 'L';  // last kept character
    value[80] = 'X';  // first one cut
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_nlist(value.c_str(), &hidden_sites), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[new_nlist] Warning: String exceeds storage size\n");
    ASSERT_NE(hidden_sites, nullptr);
    EXPECT_EQ(std::string(hidden_sites->string), value.substr(0, 80));
    // The stored, cut text is what is matched.
    EXPECT_EQ(isinlist(hidden_sites, value.substr(0, 80).c_str()), hidden_sites);

    testing::internal::CaptureStderr();
    add_nlist(std::string(80, 'k').c_str(), &hidden_sites);
    verbose = 0;
    add_nlist(value.c_str(), &hidden_sites);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // 80 fits; verbose 0 is quiet
    reset_lists();
}

}  // namespace
