// tests/input/reader_test.cpp -- the block reader hands out the same parts a
// line-by-line read of at most 4095 characters gives, across block borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log_positions.h"
#include "input/reader.h"
#include "support/compress.h"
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
    clear_log_positions();  // each read is a log of its own, never one read before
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

// A log is known by its first bytes, decoded: the log read plain, then the
// same log compressed, or grown, goes on where the first read stopped.
TEST(LogReader, PositionOfALogHoldsForItsCompressedAndGrownCopies)
{
    temp_dir t;
    std::string text;
    for (int i = 0; i < 3000; i++)
        text += "10.0.0." + std::to_string(i % 250) + " - - [01/May/2015:00:00:" +
                std::to_string(10 + i % 50) + " +0000] \"GET /" + std::to_string(i) +
                " HTTP/1.1\" 200 1\n";
    write_file(t.path + "/access.log", text);
    clear_log_positions();
    std::vector<std::string> first = read_parts(t.path + "/access.log", 4095);
    EXPECT_EQ(first.size(), 3000u);
    ASSERT_EQ(log_position_count, 1);
    EXPECT_EQ(log_positions[0].bytes, text.size());
    EXPECT_EQ(log_positions[0].lines, 3000u);
    EXPECT_EQ(log_positions[0].fp_len, 4096u);
    EXPECT_STREQ(log_positions[0].name, (t.path + "/access.log").c_str());

    const std::string more = "10.9.9.9 - - [01/May/2015:00:01:00 +0000] \"GET / HTTP/1.1\" 200 1\n";
    const struct { const char *name; std::string bytes; std::vector<std::string> rest; } cases[] = {
        {"access.log.1.gz", gzip_of(text), {}},
        {"access.log.1.bz2", bzip2_of(text), {}},
        {"grown.log", text + more, {more}},
        {"grown.log.gz", gzip_of(text + more), {more}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(t.path + "/" + c.name, c.bytes);
        log_position kept = log_positions[0];
        log_reader *r = new_log_reader();
        ASSERT_EQ(add_log(r, (t.path + "/" + c.name).c_str()), 0);
        ASSERT_EQ(next_log(r), 1);
        EXPECT_EQ(log_start(r), LOG_RESUMED);
        EXPECT_EQ(log_skipped(r), 3000u);
        std::vector<std::string> rest;
        const char *p;
        for (size_t len; (len = read_part(r, &p, 4095)) > 0;)
            rest.emplace_back(p, len);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(log_line_number(r), 3000u + c.rest.size());
        close_log(r);
        ASSERT_EQ(log_position_count, 1) << "the position it went on from is replaced";
        EXPECT_EQ(log_positions[0].bytes, text.size() + (c.rest.empty() ? 0 : more.size()));
        log_positions[0] = kept;  // each case goes on from the first read
    }
}

// With the last line held, a line without its line feed at the end of the
// last log is neither handed out nor counted, so the position stops before
// it; at the end of a log that others follow, it is the log's last line.
TEST(LogReader, LastLineWithoutLineFeedWaitsWhenHeld)
{
    temp_dir t;
    write_file(t.path + "/a.log", "one\ntwo");
    write_file(t.path + "/b.log", "three\nfour");
    clear_log_positions();
    log_reader *r = new_log_reader();
    ASSERT_EQ(add_log(r, (t.path + "/a.log").c_str()), 0);
    ASSERT_EQ(add_log(r, (t.path + "/b.log").c_str()), 0);
    hold_last_line(r, 1);
    std::vector<std::string> got;
    const char *p;
    while (next_log(r))
        for (size_t len; (len = read_part(r, &p, 4095)) > 0;)
            got.emplace_back(p, len);
    close_log(r);
    EXPECT_EQ(got, (std::vector<std::string>{"one\n", "two", "three\n"}));
    ASSERT_EQ(log_position_count, 2);
    EXPECT_EQ(log_positions[0].bytes, 6u);  // b.log, newest first: "three\n"
    EXPECT_EQ(log_positions[0].lines, 1u);
    EXPECT_EQ(log_positions[1].bytes, 7u);
    EXPECT_EQ(log_positions[1].lines, 2u);
}
