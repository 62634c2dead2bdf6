// tests/e2e/run_daily_test.cpp -- daily incremental runs over growing and
// rotating logs end where one run over the whole log ends: the same pages,
// graphs, history and month in the state file; nothing counted twice and
// nothing lost.
//
// daily/access.log: 300 real lines (17 and 18 May 2015) of the sample log of
// ../shared/data, lines 1520-1819. Their times are far from in order, as in
// a real log, where a request is logged when it ends: 155 lines are older
// than the line before them, and several seconds hold records on both sides
// of a cut (23:05:03 holds lines 7 and 29, and 52 and 97).
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/console_text.h"
#include "e2e/run_support.h"
#include "support/compress.h"
#include "support/state_text.h"

using namespace run_e2e;

namespace {

std::vector<std::string> real_lines()
{
    std::vector<std::string> lines;
    std::istringstream in(fixture("daily/access.log"));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l + "\n");
    return lines;
}

const std::vector<std::string> &lines()
{
    static const std::vector<std::string> all = real_lines();
    return all;
}

// Lines from .. to-1 of the fixture.
std::string part(size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to; i++)
        text += lines()[i];
    return text;
}

// Bytes of the first n lines.
size_t at_line(size_t n) { return part(0, n).size(); }

// The run over the whole log that every case must end like.
const run_result &one_run()
{
    static temp_dir t;
    static run_result want;
    if (want.status < 0) {
        run_options opt;
        opt.files["access.log"] = part(0, lines().size());
        want = run_en(t.path + "/work", {"-p", "-q", "-n", "www.example.org", "access.log"}, opt);
    }
    return want;
}

// A daily run in dir over the logs named; the files the test made are there.
run_result daily(const std::string &dir, const std::vector<std::string> &logs, int status = 0)
{
    std::vector<std::string> args = {"-p", "-q", "-T", "-n", "www.example.org"};
    args.insert(args.end(), logs.begin(), logs.end());
    run_result r = run_en(dir, args);
    EXPECT_EQ(r.status, status) << r.err;
    return r;
}

// Pages, graphs (the twelve-month one too: the month is always this run's),
// history and the month in the state file, as one run made them.
void expect_like_one_run(const run_result &got)
{
    const run_result &want = one_run();
    ASSERT_EQ(want.status, 0) << want.err;
    expect_same_files(want, got, {"access.log"});
}

void put(const std::string &dir, const std::string &name, const std::string &text)
{
    std::filesystem::create_directories(dir);
    write_file(dir + "/" + name, text);
}

void move(const std::string &dir, const std::string &from, const std::string &to)
{
    std::filesystem::rename(dir + "/" + from, dir + "/" + to);
}

// Compresses a rotated log as logrotate does: name.gz in its place.
void compress(const std::string &dir, const std::string &name)
{
    write_file(dir + "/" + name + ".gz", gzip_of(read_file(dir + "/" + name)));
    std::filesystem::remove(dir + "/" + name);
}

}  // namespace

TEST(RunDaily, TheSameLogAgainAddsNothing)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    put(dir, "access.log", part(0, 300));
    daily(dir, {"access.log"});
    for (int again = 0; again < 2; again++) {
        run_result r = daily(dir, {"access.log"});
        EXPECT_EQ(r.out.substr(0, 29), "300 records (300 ignored) in ") << r.out;
        expect_like_one_run(r);
    }
    // Named twice in one run, it is read once.
    temp_dir t2;
    std::string dir2 = t2.path + "/work";
    put(dir2, "access.log", part(0, 300));
    run_result twice = daily(dir2, {"access.log", "access.log"});
    EXPECT_EQ(twice.out.substr(0, 29), "600 records (300 ignored) in ") << twice.out;
    expect_like_one_run(twice);
}

TEST(RunDaily, GrowingLogRunAfterEachGrowth)
{
    // Where the log ends at each run, in bytes: after whole lines (30 is
    // inside the second 23:05:03), and inside a line, whose start waits for
    // the next run.
    const std::vector<std::vector<size_t>> runs = {
        {at_line(30), at_line(113), at_line(250)},
        {at_line(1), at_line(2), at_line(299)},
        {at_line(40) + 17, at_line(41), at_line(200) + 1, at_line(260) - 1},
    };
    const std::string whole = part(0, 300);
    for (bool on_stdin : {false, true}) {
        for (const auto &ends : runs) {
            SCOPED_TRACE(::testing::PrintToString(ends) + (on_stdin ? " on standard input" : ""));
            temp_dir t;
            std::string dir = t.path + "/work";
            std::vector<size_t> all = ends;
            all.push_back(whole.size());
            for (size_t end : all) {
                run_result r;
                if (on_stdin) {
                    run_options opt;
                    opt.input = whole.substr(0, end);
                    r = run_en(dir, {"-p", "-q", "-T", "-n", "www.example.org"}, opt);
                    EXPECT_EQ(r.status, 0) << r.err;
                } else {
                    put(dir, "access.log", whole.substr(0, end));
                    r = daily(dir, {"access.log"});
                }
                if (end == at_line(40) + 17) {  // the 41st line, cut, is not a record yet
                    EXPECT_EQ(r.out.substr(0, 14), "40 records in ") << r.out;
                }
                if (end == all.back())
                    expect_like_one_run(r);
            }
        }
    }
}

TEST(RunDaily, RotationWithAndWithoutDelaycompress)
{
    for (bool delaycompress : {true, false}) {
        SCOPED_TRACE(delaycompress ? "delaycompress" : "compressed at once");
        std::string one = delaycompress ? "access.log.1" : "access.log.1.gz";
        temp_dir t;
        std::string dir = t.path + "/work";

        // Day 1, before the first rotation: the rotated log is not there yet.
        put(dir, "access.log", part(0, 60));
        run_result r = daily(dir, {one, "access.log"}, 1);
        EXPECT_NE(r.err.find("Error: Can't open log file " + one + "\n"), std::string::npos);

        // Lines 60-109 come after the run and before the rotation; day 2
        // finds them in the rotated log.
        put(dir, "access.log", part(0, 110));
        move(dir, "access.log", "access.log.1");
        if (!delaycompress)
            compress(dir, "access.log.1");
        put(dir, "access.log", part(110, 150));
        daily(dir, {one, "access.log"});

        // Day 3: the next rotation; the log of day 1 is now compressed.
        put(dir, "access.log", part(110, 200));
        if (delaycompress) {
            compress(dir, "access.log.1");
            move(dir, "access.log.1.gz", "access.log.2.gz");
            move(dir, "access.log", "access.log.1");
        } else {
            move(dir, "access.log.1.gz", "access.log.2.gz");
            move(dir, "access.log", "access.log.1");
            compress(dir, "access.log.1");
        }
        put(dir, "access.log", part(200, 230));
        daily(dir, {"access.log.2.gz", one, "access.log"});
        // The same command again the same day, and the next day without a
        // rotation: nothing counted twice.
        r = daily(dir, {"access.log.2.gz", one, "access.log"});
        EXPECT_EQ(r.out.substr(0, 29), "230 records (230 ignored) in ") << r.out;
        put(dir, "access.log", part(200, 300));
        r = daily(dir, {one, "access.log"});
        expect_like_one_run(r);
    }
}

TEST(RunDaily, CopytruncateRotation)
{
    // The log is copied to access.log.1 and emptied in place; the server goes
    // on writing into it. Day 2's log is shorter than day 1's position in one
    // case and longer in the other: both are new logs.
    for (size_t day2_end : {125u, 200u}) {
        SCOPED_TRACE(day2_end);
        temp_dir t;
        std::string dir = t.path + "/work";
        put(dir, "access.log", part(0, 60));
        daily(dir, {"access.log"});

        put(dir, "access.log", part(0, 110));
        std::filesystem::copy_file(dir + "/access.log", dir + "/access.log.1");
        put(dir, "access.log", part(110, day2_end));  // truncated, written anew
        daily(dir, {"access.log.1", "access.log"});

        put(dir, "access.log", part(110, 240));
        compress(dir, "access.log.1");
        move(dir, "access.log.1.gz", "access.log.2.gz");
        std::filesystem::copy_file(dir + "/access.log", dir + "/access.log.1");
        put(dir, "access.log", part(240, 300));
        run_result r = daily(dir, {"access.log.2.gz", "access.log.1", "access.log"});
        expect_like_one_run(r);
    }
}

TEST(RunDaily, LastLogHoldingOnlyTheStartOfAnOversizedLine)
{
    // The server is writing the new log's first line, longer than one read:
    // the run stops inside it, before the end of any line of that log. The
    // state it saves must read back.
    temp_dir t;
    std::string dir = t.path + "/work";
    put(dir, "access.log.1", part(0, 100));
    put(dir, "access.log", std::string(5000, 'x'));
    daily(dir, {"access.log.1", "access.log"});
    run_result r = daily(dir, {"access.log.1", "access.log"});
    EXPECT_EQ(r.err, "") << "the state file is taken";
    EXPECT_EQ(r.out.substr(0, 29), "100 records (100 ignored) in ") << r.out;
}

TEST(RunDaily, UnfinishedOversizedLastLineWaitsAndIsRejectedOnce)
{
    // The server is writing a line longer than one read at the end of the
    // log when the run starts. Like a short unfinished line it waits for the
    // next run, which finds it finished, rejects it once as oversized and
    // counts the line after it: both runs count what one run over the
    // finished log counts. The lengths: exactly one read, several reads, and
    // more than the reader's block of 1 MiB.
    for (size_t len : {4095u, 5000u, 10000u, (2u << 20) + 7u}) {
        SCOPED_TRACE(len);
        const std::string unfinished = part(0, 150) + std::string(len, 'x');
        const std::string finished = unfinished + "\n" + lines()[150];
        // -q: how many there were, once
        const std::string oversized = "Error: Skipping oversized log record: 1 in all\n";
        temp_dir t;
        put(t.path + "/one", "access.log", finished);
        run_result want = daily(t.path + "/one", {"access.log"});
        EXPECT_EQ(want.out.substr(0, 23), "152 records (1 bad) in ") << want.out;

        std::string dir = t.path + "/work";
        put(dir, "access.log", unfinished);
        run_result r = daily(dir, {"access.log"});
        EXPECT_EQ(r.out.substr(0, 15), "150 records in ") << r.out;
        EXPECT_EQ(r.err.find(oversized), std::string::npos) << r.err;
        put(dir, "access.log", finished);
        r = daily(dir, {"access.log"});
        EXPECT_EQ(r.out.substr(0, 36), "152 records (150 ignored, 1 bad) in ") << r.out;
        EXPECT_EQ(r.err, oversized);
        expect_same_files(want, r, {"access.log"});
    }
}

TEST(RunDaily, LastLineOfAPipeIsCountedAtOnce)
{
    // A pipe that has ended gives nothing more, so no later run can see its
    // last line: without a line feed, it is counted now, as a run without -p
    // counts it. (A regular file, named or as standard input, keeps it for
    // the next run: see GrowingLogRunAfterEachGrowth.)
    const std::string whole = part(0, 300);
    temp_dir t;
    run_options opt;
    opt.files["in.log"] = whole.substr(0, whole.size() - 1);
    run_result r = run_in(t.path + "/work", "/bin/sh",
                          {"-c", std::string("cat in.log | ") + STATMILL_BIN +
                                     " -p -q -T -n www.example.org"},
                          fixed_clock(opt));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 15), "300 records in ") << r.out;
    expect_like_one_run(r);
}

TEST(RunDaily, StateFileOfTheOldFormatThenPositions)
{
    // The old format knows only the time of the last record: a run over the
    // same log skips the records up to it. Lines 0 and 1 are older than
    // every line after them, so the cut there is one that rule gets right.
    temp_dir t;
    std::string dir = t.path + "/work";
    put(dir, "access.log", part(0, 2));
    run_result r = daily(dir, {"access.log"});
    put(dir, "statmill.current", as_earlier_version(r.files["statmill.current"], false));
    put(dir, "access.log", part(0, 150));
    r = daily(dir, {"access.log"});
    EXPECT_EQ(r.out.substr(0, 27), "150 records (2 ignored) in ") << r.out;
    EXPECT_NE(r.files["statmill.current"].find("\n[logs]\n"), std::string::npos);
    put(dir, "access.log", part(0, 300));
    r = daily(dir, {"access.log"});
    EXPECT_EQ(r.out.substr(0, 29), "300 records (150 ignored) in ") << r.out;
    expect_like_one_run(r);
}

TEST(RunDaily, LogChangedBeforeItsPositionIsReadWhole)
{
    // The first 4096 bytes, by which a log is known, stay; the line before
    // the first run's position (line 100) is another: the log is not the one
    // that run read.
    temp_dir t;
    std::string dir = t.path + "/work";
    put(dir, "access.log", part(0, 100));
    daily(dir, {"access.log"});
    std::string edited = part(0, 150);
    size_t at = part(0, 99).size();
    edited[at] = edited[at] == '1' ? '2' : '1';
    put(dir, "access.log", edited);
    run_result r = daily(dir, {"access.log"});
    EXPECT_NE(r.err.find("Warning: Log changed since the last run, read from its start: "
                         "access.log\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.substr(0, 15), "150 records in ") << r.out;
}

TEST(RunDaily, StandardInputThatNoLongerMatches)
{
    // Standard input redirected from a file can start again: the log is read
    // whole. A pipe cannot go back: the lines up to the position are passed,
    // not counted, and said so; those after it are counted.
    std::string edited = part(0, 150);
    size_t at = part(0, 99).size();
    edited[at] = edited[at] == '1' ? '2' : '1';
    for (bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a file");
        temp_dir t;
        std::string dir = t.path + "/work";
        run_options opt;
        opt.input = part(0, 100);
        ASSERT_EQ(run_en(dir, {"-p", "-q"}, opt).status, 0);
        run_result r;
        if (pipe) {
            opt.input.clear();
            opt.files["in.log"] = edited;
            r = run_in(dir, "/bin/sh",
                       {"-c", std::string("cat in.log | ") + STATMILL_BIN + " -p -q -T"},
                       fixed_clock(opt));
        } else {
            opt.input = edited;
            r = run_en(dir, {"-p", "-q", "-T"}, opt);
        }
        EXPECT_EQ(r.status, 0);
        std::string said = pipe ? "Warning: Log changed since the last run; the lines already "
                                  "passed are not counted: STDIN\n"
                                : "Warning: Log changed since the last run, read from its start: "
                                  "STDIN\n";
        EXPECT_EQ(r.err.substr(0, said.size()), said);
        std::string summary = pipe ? "150 records (100 ignored) in " : "150 records in ";
        EXPECT_EQ(r.out.substr(0, summary.size()), summary) << r.out;
    }
}

// The README's cron line (-p -q) mails nothing but, once, how many lines had
// a field cut; on the bundled sample and, where it is there, the real log.
TEST(RunDaily, ReadmeCronLineSaysOnlyHowMany)
{
    static const struct {
        const char *path;
        const char *err;
    } cases[] = {
        {SOURCE_DIR "/samples/access_sample.log",
         "Warning: Truncating oversized request field: 17 in all\n"},
        {SHARED_DATA_DIR "/apache_access_2015.log",
         "Warning: Truncating oversized request field: 155 in all\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::filesystem::exists(c.path)) {
            GTEST_LOG_(INFO) << "skipped: " << c.path << " is not there";
            continue;
        }
        std::vector<std::string> l;
        std::istringstream in(read_file(c.path));
        for (std::string s; std::getline(in, s);)
            l.push_back(s + "\n");
        std::string rotated, current;
        for (size_t i = 0; i < l.size(); i++)
            (i < l.size() / 2 ? rotated : current) += l[i];
        temp_dir t;
        std::string dir = t.path + "/work";
        put(dir, "access.log.1", rotated);
        put(dir, "access.log", current);
        std::filesystem::create_directories(dir + "/stats");
        const std::vector<std::string> cron = {"-p", "-q", "-o", "stats", "access.log.1",
                                               "access.log"};
        run_result r = run_en(dir, cron);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        r = run_en(dir, cron);  // the next day, nothing new
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(RunDaily, EveryLogOfTheRunKeepsItsPosition)
{
    // Seventy logs in one command, each of four lines: the second run over
    // them adds nothing, however many there are.
    temp_dir t;
    std::string dir = t.path + "/work";
    std::vector<std::string> logs;
    for (size_t i = 0; i < 70; i++) {
        logs.push_back("part" + std::to_string(i) + ".log");
        put(dir, logs.back(), part(i * 4, i * 4 + 4));
    }
    run_result first = daily(dir, logs);
    EXPECT_EQ(first.out.substr(0, 15), "280 records in ") << first.out;
    run_result again = daily(dir, logs);
    EXPECT_EQ(again.out.substr(0, 29), "280 records (280 ignored) in ") << again.out;
    EXPECT_TRUE(month_state(again.files["statmill.current"]) ==
                month_state(first.files["statmill.current"]));
    // A run over two other logs keeps theirs and the 64 newest of the rest,
    // in the order they ended: the logs are merged by time, and new1.log's
    // line of 01:05:58 comes after every line of new2.log.
    put(dir, "new1.log", part(280, 290));
    put(dir, "new2.log", part(290, 300));
    run_result other = daily(dir, {"new1.log", "new2.log"});
    const std::string &state = other.files["statmill.current"];
    std::vector<std::string> kept = lines_of(without_end(state.substr(state.find("\n[logs]\n") + 8)));
    ASSERT_EQ(kept.size(), 66u);
    EXPECT_NE(kept[0].find(" new1.log"), std::string::npos);
    EXPECT_NE(kept[1].find(" new2.log"), std::string::npos);
    EXPECT_NE(kept[2].find(" part69.log"), std::string::npos);
    EXPECT_NE(kept[65].find(" part6.log"), std::string::npos);
    run_result last = daily(dir, {"part6.log", "part5.log", "new2.log"});
    EXPECT_EQ(last.out.substr(0, 27), "18 records (14 ignored) in ") << last.out;
}
