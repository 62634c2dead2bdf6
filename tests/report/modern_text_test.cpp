// tests/report/modern_text_test.cpp -- what the modern pages and the JSON
// files make of figures and names: counts grouped by thousands, shares with
// one decimal, sizes in KB, MB or GB, names in well-formed UTF-8 (each
// maximal part that is not UTF-8 one U+FFFD), and the JSON writer's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "report/json_out.h"
#include "report/numbers.h"
#include "report/text_out.h"

namespace {

const std::string fffd = "\xEF\xBF\xBD";

// What f writes to a memory stream.
template <typename F> std::string written(F f)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    f(fp);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

}  // namespace

TEST(ModernNumbers, CountsSharesAndSizes)
{
    static const struct {
        unsigned long long v;
        const char *want;
    } counts[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"},
        {1234567, "1,234,567"}, {4294967295ULL, "4,294,967,295"},
        {18446744073709551615ULL, "18,446,744,073,709,551,615"},
    };
    for (const auto &c : counts)
        EXPECT_STREQ(count_text(c.v).s, c.want) << c.v;

    static const struct {
        double v, t;
        const char *want;
    } shares[] = {
        {1, 8, "12.5%"}, {1, 3, "33.3%"}, {2, 3, "66.7%"}, {10, 10, "100.0%"},
        {0, 10, "0.0%"}, {5, 0, "0.0%"}, {9999, 10000, "100.0%"}, {1, 10000, "0.0%"},
        {5e9, 5e9, "100.0%"}, {12345, 10, "123,450.0%"},
    };
    for (const auto &c : shares)
        EXPECT_STREQ(share_text(c.v, c.t).s, c.want) << c.v << "/" << c.t;

    static const struct {
        double bytes;
        const char *want;
    } sizes[] = {
        {0, "0.0 KB"}, {512, "0.5 KB"}, {1024, "1.0 KB"}, {1048524, "1,023.9 KB"},
        {1048525, "1.0 MB"},  // 1023.95 KB would round to "1024.0 KB"
        {1048576, "1.0 MB"}, {12.3 * 1048576, "12.3 MB"}, {2747282740.0, "2.6 GB"},
        {1024.0 * 1073741824, "1,024.0 GB"},  // GB is the largest unit
        {-5, "0.0 KB"}, {NAN, "0.0 KB"}, {INFINITY, "0.0 KB"},  // a damaged state
    };
    for (const auto &c : sizes)
        EXPECT_STREQ(size_text(c.bytes).s, c.want) << c.bytes;
}

TEST(ModernText, BytesThatAreNotUtf8BecomeOneReplacementEach)
{
    static const struct {
        const char *name;
        std::string in, want;
    } cases[] = {
        {"ascii", "/index.html", "/index.html"},
        {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"latin-1 byte", "caf\xE9", "caf" + fffd},
        {"lone continuation", "a\x80z", "a" + fffd + "z"},
        {"cut three-byte", "\xE2\x82z", fffd + "z"},         // one maximal part
        {"cut at the end", "a\xF0\x9F\x98", "a" + fffd},
        {"two bad leads", "\xFF\xFE", fffd + fffd},
        {"overlong slash", "\xC0\xAF", fffd + fffd},          // C0 never leads
        {"overlong three", "\xE0\x80\xAF", fffd + fffd + fffd},  // E0 80 is no part
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"largest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written([&](FILE *fp) { write_html_text(fp, c.in.c_str()); }), c.want);
        EXPECT_EQ(written([&](FILE *fp) { write_json_string(fp, c.in.c_str()); }),
                  "\"" + c.want + "\"");
    }
}

TEST(ModernText, EscapesForHtmlAndJson)
{
    static const struct {
        const char *in, *html, *json;
    } cases[] = {
        {"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;", "\"<a href=\\\"x\\\">&'\""},
        {"back\\slash", "back\\slash", "\"back\\\\slash\""},
        {"tab\there\nline\r", "tab\there\nline\r", "\"tab\\there\\nline\\r\""},
        {"bell\x07" "esc\x1B" "del\x7F", "bell\xEF\xBF\xBD" "esc\xEF\xBF\xBD" "del\xEF\xBF\xBD",
         "\"bell\\u0007esc\\u001bdel\x7F\""},
        {"", "", "\"\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(written([&](FILE *fp) { write_html_text(fp, c.in); }), c.html);
        EXPECT_EQ(written([&](FILE *fp) { write_json_string(fp, c.in); }), c.json);
    }
}

// Members on lines of their own, a row's on one line, commas between
// members only, and an empty container closed at once.
TEST(JsonOut, NestsAndKeepsRowsOnOneLine)
{
    std::string got = written([](FILE *fp) {
        json_out j;
        json_start(&j, fp);
        json_count(&j, "version", 1);
        json_object(&j, "totals", 0);
        json_count(&j, "hits", 4294967295ULL);
        json_whole(&j, "bytes", 2747282740.0);
        json_close(&j);
        json_array(&j, "rows", 0);
        json_object(&j, nullptr, 1);
        json_text(&j, "name", "a\"b");
        json_bool(&j, "group", 1);
        json_null(&j, "code");
        json_close(&j);
        json_object(&j, nullptr, 1);
        json_whole(&j, "bytes", -3);  // a damaged figure: 0
        json_close(&j);
        json_close(&j);
        json_array(&j, "empty", 0);
        json_close(&j);
        json_object(&j, "open", 0);  // closed by json_finish
        json_finish(&j);
    });
    EXPECT_EQ(got,
              "{\n"
              "  \"version\": 1,\n"
              "  \"totals\": {\n"
              "    \"hits\": 4294967295,\n"
              "    \"bytes\": 2747282740\n"
              "  },\n"
              "  \"rows\": [\n"
              "    { \"name\": \"a\\\"b\", \"group\": true, \"code\": null },\n"
              "    { \"bytes\": 0 }\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"open\": {}\n"
              "}\n");
}
