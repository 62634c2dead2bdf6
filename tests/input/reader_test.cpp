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

static std::vector<std::string> read_parts(const std::string &path)
{
    std::vector<std::string> parts;
    clear_log_positions();  // each read is a log of its own, never one read before
    log_reader *r = open_log(path.c_str());
    if (r == nullptr)
        return parts;
    const char *p;
    for (size_t len; (len = read_part(r, &p)) > 0;)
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
    std::vector<std::string> want = expected_parts(text, 4095), got = read_parts(path);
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
        EXPECT_EQ(read_parts(t.path + "/log"), c.want);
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
    std::vector<std::string> first = read_parts(t.path + "/access.log");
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
        ASSERT_EQ(next_log_step(r), LOG_BEGINS);
        EXPECT_EQ(log_start(r), LOG_RESUMED);
        EXPECT_EQ(log_skipped(r), 3000u);
        std::vector<std::string> rest;
        const char *p;
        for (size_t len; (len = read_part(r, &p)) > 0;)
            rest.emplace_back(p, len);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(log_line_number(r), 3000u + c.rest.size());
        close_log(r);
        ASSERT_EQ(log_position_count, 1) << "the position it went on from is replaced";
        EXPECT_EQ(log_positions[0].bytes, text.size() + (c.rest.empty() ? 0 : more.size()));
        log_positions[0] = kept;  // each case goes on from the first read
    }
}

// With the last line held, a line without its line feed at the end of a
// log is neither handed out nor counted, so the position stops before it:
// in every log that is a regular file, since the logs are read merged and
// any of them may be the one a server is writing.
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
    for (int step; (step = next_log_step(r)) != LOGS_DONE;)
        for (size_t len; (len = read_part(r, &p)) > 0;)
            got.emplace_back(p, len);
    close_log(r);
    EXPECT_EQ(got, (std::vector<std::string>{"one\n", "three\n"}));
    ASSERT_EQ(log_position_count, 2);
    EXPECT_EQ(log_positions[0].bytes, 6u);  // b.log, which ended last: "three\n"
    EXPECT_EQ(log_positions[0].lines, 1u);
    EXPECT_EQ(log_positions[1].bytes, 4u);
    EXPECT_EQ(log_positions[1].lines, 1u);
}

// ---------------------------------------------------------------- logs merged by time

namespace {

// A Common Log Format line of the time given as "dd hh:mm:ss" (of May 2015)
// and the text that tells it.
std::string at(const char *when, const char *what)
{
    char line[160];
    snprintf(line, sizeof line, "h - - [%.2s/May/2015:%s +0000] \"GET /%s HTTP/1.0\" 200 1\n",
             when, when + 3, what);
    return line;
}

// What the steps of a reader over the logs give: "+i" and "-i" where log i
// begins and ends, "i:what" for each line (what is the URL, or the line
// itself when it has none).
std::string steps_over(const std::vector<std::string> &names)
{
    clear_log_positions();
    log_reader *r = new_log_reader();
    for (const std::string &n : names)
        EXPECT_EQ(add_log(r, n.c_str()), 0) << n;
    std::string got;
    for (int step; (step = next_log_step(r)) != LOGS_DONE;) {
        std::string i = std::to_string(log_current(r));
        if (step == LOG_BEGINS)
            got += "+" + i + " ";
        else if (step == LOG_ENDS)
            got += "-" + i + " ";
        const char *p;
        for (size_t len; step == LOG_LINES && (len = read_part(r, &p)) > 0;) {
            std::string line(p, p[len - 1] == '\n' ? len - 1 : len), what = line;
            size_t slash = line.find("GET /");
            if (slash != std::string::npos)
                what = line.substr(slash + 5, line.find(' ', slash + 5) - slash - 5);
            got += std::to_string(log_current(r)) + ":" + what + " ";
        }
    }
    close_log(r);
    return got;
}

}  // namespace

// At every line the oldest of the logs' next lines comes; each log keeps its
// own order; equal times take the log named first; a line without a time
// goes with the line before it in its log, or first.
TEST(LogReader, LogsMergedByTime)
{
    static const struct {
        const char *name;
        std::vector<std::string> logs;
        const char *want;
    } cases[] = {
        {"newest named first",
         {at("18 00:00:00", "c") + at("18 00:00:01", "d"),
          at("17 10:00:00", "a") + at("17 23:59:59", "b")},
         "+0 +1 1:a 1:b -1 0:c 0:d -0 "},
        {"two servers, equal times to the log named first",
         {at("17 10:00:00", "a1") + at("17 10:00:02", "a2") + at("17 10:00:02", "a3"),
          at("17 10:00:01", "b1") + at("17 10:00:02", "b2") + at("17 10:00:03", "b3")},
         "+0 +1 0:a1 1:b1 0:a2 0:a3 -0 1:b2 1:b3 -1 "},
        {"a log out of order stays in its order",
         {at("17 10:00:05", "a1") + at("17 10:00:01", "a2") + at("17 10:00:06", "a3"),
          at("17 10:00:03", "b1") + at("17 10:00:04", "b2")},
         "+0 +1 1:b1 1:b2 -1 0:a1 0:a2 0:a3 -0 "},
        {"lines without a time",
         {"#header\n" + at("17 10:00:05", "a1") + "junk\n" + at("17 10:00:07", "a2"),
          at("17 10:00:01", "b1") + at("17 10:00:06", "b2") + "junk b\n"},
         "+0 +1 0:#header 1:b1 0:a1 0:junk 1:b2 1:junk b -1 0:a2 -0 "},
        {"an empty log and one without a line feed",
         {"", at("17 10:00:01", "b1") + "tail"}, "+0 -0 +1 1:b1 1:tail -1 "},
    };
    temp_dir t;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names;
        for (size_t i = 0; i < c.logs.size(); i++) {
            names.push_back(t.path + "/" + std::to_string(i) + ".log");
            write_file(names.back(), c.logs[i]);
        }
        EXPECT_EQ(steps_over(names), c.want);
    }
}

// A log named again, or a copy of one named before it that has grown, is
// the same log: it begins when that one ends and goes on after it.
TEST(LogReader, SameLogNamedTwiceGoesOnFromItself)
{
    temp_dir t;
    const std::string head = at("17 10:00:01", "a") + at("17 10:00:02", "b");
    write_file(t.path + "/access.log", head);
    write_file(t.path + "/grown.log", head + at("17 10:00:03", "c"));
    write_file(t.path + "/other.log", at("17 10:00:00", "x") + at("17 10:00:09", "y"));
    const std::string a = t.path + "/access.log", g = t.path + "/grown.log",
                      o = t.path + "/other.log";
    EXPECT_EQ(steps_over({a, a}), "+0 0:a 0:b -0 +1 -1 ");
    EXPECT_EQ(steps_over({a, o, g}), "+0 +1 1:x 0:a 0:b -0 +2 2:c -2 1:y -1 ");
}

// Logs past the number that may be open at once are put aside and opened
// again where they stopped, plain ones by a seek and compressed ones by
// reading up to there: forty logs whose lines alternate among all of them
// still come in time order, each line once.
TEST(LogReader, ManyLogsInterleavedComeInTimeOrder)
{
    enum { LOGS = 40, LINES = 30 };
    temp_dir t;
    std::vector<std::string> names;
    std::string want;
    for (int i = 0; i < LOGS; i++) {
        std::string text;
        for (int k = 0; k < LINES; k++) {
            int sec = k * LOGS + (LOGS - 1 - i);  // log 39 has the first line, log 0 the 40th
            char when[48], what[32];
            snprintf(when, sizeof when, "17 %02d:%02d:%02d", sec / 3600, sec / 60 % 60, sec % 60);
            snprintf(what, sizeof what, "%d-%d", i, k);
            text += at(when, what);
        }
        names.push_back(t.path + "/" + std::to_string(i) + (i % 3 == 0 ? ".log.gz" : ".log"));
        write_file(names.back(), i % 3 == 0 ? gzip_of(text) : text);
    }
    for (int i = 0; i < LOGS; i++)
        want += "+" + std::to_string(i) + " ";
    for (int k = 0; k < LINES; k++)
        for (int i = LOGS - 1; i >= 0; i--)
            want += std::to_string(i) + ":" + std::to_string(i) + "-" + std::to_string(k) + " " +
                    (k == LINES - 1 ? "-" + std::to_string(i) + " " : "");
    EXPECT_EQ(steps_over(names), want);
    ASSERT_EQ(log_position_count, LOGS);
    for (int i = 0; i < LOGS; i++) {
        EXPECT_EQ(log_positions[LOGS - 1 - i].name, names[LOGS - 1 - i]) << "ended in time order";
        EXPECT_EQ(log_positions[i].lines, (uint64_t)LINES);
    }
}
