// tests/input/reader_test.cpp -- the block reader hands out the same parts a
// line-by-line read of at most 4095 characters gives, across block borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/reader.h"
#include "support/run_program.h"

// The parts of text as reads of at most max characters give them, each ending
// at its line feed when one is in reach, without a carriage return before it.
static std::vector<std::string> expected_parts(const std::string &text, size_t max)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t window = std::min(max, text.size() - pos);
        size_t lf = text.find('\n', pos);
        size_t len = lf != std::string::npos && lf < pos + window ? lf - pos + 1 : window;
        std::string p = text.substr(pos, len);
        if (p.size() >= 2 && p[p.size() - 1] == '\n' && p[p.size() - 2] == '\r')
            p.erase(p.size() - 2, 1);
        parts.push_back(p);
        pos += len;
    }
    return parts;
}

static std::vector<std::string> read_parts(const std::string &path, size_t max)
{
    std::vector<std::string> parts;
    log_reader *r = open_log(path.c_str());
    if (r == nullptr)
        return parts;
    const char *p;
    for (size_t len; (len = read_part(r, &p, max)) > 0;)
        parts.emplace_back(p, len);
    close_log(r);
    return parts;
}

TEST(LogReader, PartsMatchLineReads)
{
    // Lines of many lengths, some with CR LF, some longer than a read, over
    // several blocks of the reader; the last line has no line feed.
    std::string text;
    for (int i = 0; text.size() < 3u * 1024 * 1024; i++) {
        text += std::string((size_t)(i * 37) % 9000, (char)('a' + i % 26));
        text += i % 3 == 0 ? "\r\n" : "\n";
        if (i % 50 == 0)
            text += "\n";
    }
    text += "tail\r";
    temp_dir t;
    std::string path = t.path + "/log";
    write_file(path, text);
    std::vector<std::string> want = expected_parts(text, 4095), got = read_parts(path, 4095);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_TRUE(got[i] == want[i]) << "part " << i << " of " << got[i].size() << " bytes";
}

TEST(LogReader, SmallCases)
{
    static const struct { const char *name; std::string text; std::vector<std::string> want; } cases[] = {
        {"empty", "", {}},
        {"one line", "a\n", {"a\n"}},
        {"no line feed", "a", {"a"}},
        {"crlf", "a\r\nb\r\n", {"a\n", "b\n"}},
        {"lone cr", "a\rb\n\r\n", {"a\rb\n", "\n"}},
        {"empty lines", "\n\n", {"\n", "\n"}},
        {"NUL kept", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    };
    temp_dir t;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(t.path + "/log", c.text);
        EXPECT_EQ(read_parts(t.path + "/log", 4095), c.want);
    }
    EXPECT_EQ(open_log((t.path + "/missing").c_str()), nullptr);
}
