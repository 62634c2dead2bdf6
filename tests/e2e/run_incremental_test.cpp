// tests/e2e/run_incremental_test.cpp -- incremental runs (-p) over a log
// split into parts end where one run over the whole log ends.
//
// runs/split.log: 15 records from 29 November 1998 to 2 January 1999, so two
// month boundaries. No two names of one table share a bucket, so the top
// tables do not depend on the order of the nodes within a bucket, which a
// restore reverses. It carries a referrer of 280+ characters (kept as its
// first 255), code 505 in December and January, and referrers that match
// the group pattern of runs/group.conf (GroupReferrer search.com).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/run_support.h"
#include "support/state_text.h"

using namespace run_e2e;

namespace {

std::vector<std::string> log_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    return lines;
}

// Runs the log in parts: a part ends after each line number of cuts.
run_result run_parts(const std::string &dir, const std::vector<std::string> &lines,
                     const std::vector<size_t> &cuts)
{
    run_result r;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(lines.size());
    for (size_t end : ends) {
        run_options opt;
        opt.files["group.conf"] = fixture("runs/group.conf");
        for (size_t i = from; i < end; i++)
            opt.files["part.log"] += lines[i];
        r = run_en(dir, {"-p", "-c", "group.conf", "-n", "www.example.org", "part.log"}, opt);
        if (r.status != 0)
            return r;
        from = end;
    }
    return r;
}

// Every page, month graph and the history equal, and the state file's month
// (its sections say where each log stopped, which differs). The 12-month
// graph is left out: a run that reads the history back has each month's
// kilobytes rounded to whole numbers, as the file stores them, where one run
// keeps the fraction, and the bar heights follow.
void expect_same_output(const run_result &want, const run_result &got)
{
    expect_same_files(want, got, {"part.log", "group.conf", "usage.gif"});
    EXPECT_EQ(got.files.size(), want.files.size());
}

const std::string long_ref = "http://www.long.example/" + std::string(231, 'p');  // 255 characters

// A run with -p over split.log from nothing: the state that the tests of
// damage spoil, and the files that the run with the spoilt state must write.
const run_result &first_split_run()
{
    static const run_result want =
        run_program(STATMILL_BIN, {"-p", "-n", "h", "split.log"}, fixed_clock(split_log()));
    return want;
}

} // namespace

TEST(RunIncremental, SplitRunsEndLikeOneRun)
{
    std::vector<std::string> lines = log_lines(fixture("runs/split.log"));
    ASSERT_EQ(lines.size(), 15u);
    temp_dir whole;
    run_result want = run_parts(whole.path + "/work", lines, {});
    ASSERT_EQ(want.status, 0) << want.err;
    // What the comparison carries: the cut referrer, code 505 and the group.
    const std::string &dec = want.files["usage_1298.html"];
    EXPECT_NE(dec.find(">" + long_ref + "</A>"), std::string::npos);
    EXPECT_NE(dec.find("Code 505 - HTTP Version Not Supported</FONT></TD>\n"
                       "<TD ALIGN=right><FONT SIZE=\"-1\"><B>1</B>"),
              std::string::npos);
    EXPECT_NE(dec.find("<STRONG>search.com</STRONG>"), std::string::npos);
    // November: lines 1-3, 2200 B; December: lines 4-11, files are the five
    // 200s, 3000 B; January: lines 12-15, 2200 B.
    EXPECT_EQ(want.files["statmill.hist"],
              "1 1999 4 3 3 2 1 2\n11 1998 3 3 2 2 29 30\n12 1998 8 5 5 3 1 31\n");

    // Cuts between records of different seconds: within a day, an hour, at
    // month ends, right after the 505 and the long referrer, after every line.
    static const std::vector<std::vector<size_t>> splits = {
        {2, 7, 13}, {3, 11}, {5}, {6}, {7}, {12, 14}, {4, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    };
    for (const auto &cuts : splits) {
        SCOPED_TRACE(::testing::PrintToString(cuts));
        temp_dir t;
        run_result got = run_parts(t.path + "/work", lines, cuts);
        ASSERT_EQ(got.status, 0) << got.err;
        expect_same_output(want, got);
    }
}

TEST(RunIncremental, SecondRunOverTheSameLogChangesNothing)
{
    std::vector<std::string> lines = log_lines(fixture("runs/split.log"));
    temp_dir t;
    std::string dir = t.path + "/work";
    run_result first = run_parts(dir, lines, {});
    ASSERT_EQ(first.status, 0);
    run_result second = run_parts(dir, lines, {});
    ASSERT_EQ(second.status, 0) << second.err;
    expect_same_output(first, second);
    EXPECT_NE(second.out.find("15 records (15 ignored) in "), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("Reading previous run data..: 02-Jan-1999 12:00:01\n"),
              std::string::npos) << second.out;
}

TEST(RunIncremental, OldStateFileSkipsByTimeNewOneCountsEveryNewLog)
{
    const std::string rec = " - - [10/Mar/1999:10:00:%s +0000] \"GET / HTTP/1.0\" 200 100\n";
    auto line = [&](const char *host, const char *sec) {
        char buf[256];
        snprintf(buf, sizeof buf, rec.c_str(), sec);
        return host + std::string(buf);
    };
    for (bool old_format : {true, false}) {
        SCOPED_TRACE(old_format ? "state file of the old format" : "state file with [logs]");
        temp_dir t;
        std::string dir = t.path + "/work";
        run_options one;
        one.files["a.log"] = line("a.example.com", "00");
        run_result first = run_en(dir, {"-p", "a.log"}, one);
        ASSERT_EQ(first.status, 0);
        run_options two;
        two.files["b.log"] = line("b.example.com", "00") + line("c.example.com", "01");
        if (old_format)  // as a run before the logs' positions were kept wrote it
            two.files["statmill.current"] =
                as_earlier_version(first.files["statmill.current"], false);
        run_result r = run_en(dir, {"-p", "b.log"}, two);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string &page = r.files["usage_0399.html"];
        EXPECT_NE(page.find("c.example.com"), std::string::npos);
        if (old_format) {
            // The time rule: b, of the saved second, is taken for counted.
            EXPECT_NE(r.out.find("2 records (1 ignored) in "), std::string::npos) << r.out;
            EXPECT_EQ(r.files["statmill.hist"], "3 1999 2 2 2 0 10 10\n");
            EXPECT_EQ(page.find("b.example.com"), std::string::npos);
        } else {
            // b.log is a log no run has read: every record of it counts.
            EXPECT_NE(r.out.find("2 records in "), std::string::npos) << r.out;
            EXPECT_EQ(r.files["statmill.hist"], "3 1999 3 3 3 0 10 10\n");
            EXPECT_NE(page.find("b.example.com"), std::string::npos);
        }
        EXPECT_NE(r.files["statmill.current"].find("\n[logs]\n"), std::string::npos)
            << "the new format from now on";
    }
}

TEST(RunIncremental, DamagedStateFileIsSetAsideAndTheMonthStartsAfresh)
{
    const run_options fresh = split_log();
    const run_result &want = first_split_run();
    ASSERT_EQ(want.status, 0);
    // The saved state would skip every record; each damage, wherever it
    // is, makes the run count them all as the first run did.
    std::vector<std::string> saved = log_lines(want.files.at("statmill.current"));
    static const struct { size_t line; const char *with; } damages[] = {
        {1, "1998 13 2 12 0 1"}, {1, ""}, {2, "4 3 3 2 1 1"}, {40, "0 0 x"},
        {96, "c.example.com 0 1 1"},  // the first of January's sites
        {0, "[logs]"},                // the last line: a section given twice
    };
    for (const auto &d : damages) {
        SCOPED_TRACE(d.line);
        std::vector<std::string> lines = saved;
        size_t at = d.line == 0 ? lines.size() + 1 : d.line;
        if (d.line == 0)
            lines.push_back(std::string(d.with) + "\n");
        else
            lines[at - 1] = std::string(d.with) + "\n";
        run_options opt = fresh;
        for (const auto &l : lines)
            opt.files["statmill.current"] += l;
        run_result r = run_program(STATMILL_BIN, {"-p", "-Q", "-T", "-n", "h", "split.log"},
                                   fixed_clock(opt));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, "Error: Damaged state file, not used: statmill.current, line " +
                             std::to_string(at) +
                             "\nThe month starts afresh; the damaged file is kept as "
                             "statmill.current.bad\n");
        EXPECT_EQ(r.out.substr(0, 14), "15 records in ") << r.out;
        EXPECT_TRUE(r.files["statmill.current.bad"] == opt.files["statmill.current"]);
        for (const char *name : {"usage_1198.html", "usage_1298.html", "usage_0199.html",
                                 "index.html", "statmill.hist", "statmill.current"})
            EXPECT_TRUE(r.files[name] == want.files.at(name)) << name;
    }
}

TEST(RunIncremental, FailedSaveIsReportedAndThePagesAreWritten)
{
    // A state too large for the file size limit (ulimit -f), where the page
    // and the graphs fit: 3,000 URLs, of which the page shows 30.
    std::string log;
    for (int i = 0; i < 3000; i++)
        log += "h" + std::to_string(i % 7) + " - - [02/Jan/1999:10:00:00 +0000] \"GET /a/long/path/" +
               std::to_string(i) + ".html HTTP/1.0\" 200 100\n";
    run_options opt;
    opt.files["many.log"] = log;
    opt.file_size_limit = 64 * 1024;
    temp_dir t;
    run_result r = run_en(t.path + "/work", {"-p", "-n", "h", "many.log"}, opt);
    EXPECT_EQ(r.status, 3) << "a limit reached is a failed write, not a signal";
    EXPECT_NE(r.err.find("Error: Unable to save current run data\n"), std::string::npos) << r.err;
    for (const char *name : {"usage_0199.html", "daily_usage_0199.gif", "index.html",
                             "statmill.hist"})
        EXPECT_EQ(r.files.count(name), 1u) << name;
    EXPECT_TRUE(names_like(r, "statmill.current", "").empty());  // no temp file left behind
}

TEST(RunIncremental, StateThatCannotBeReadEndsTheRunBeforeItsLogs)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/statmill.current").c_str(), 0755), 0);
    run_result r = run_en(dir, {"-p", "-Q", "-n", "h", "split.log"}, split_log());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Error: Not a regular file, left alone: statmill.current\n"
                     "Error: Can't read the file, so nothing is done: statmill.current\n");
    EXPECT_EQ(r.files.size(), 2u) << "only the log and the lock";
    // Without -p the state is not read, and the run goes on.
    r = run_en(dir, {"-Q", "-n", "h", "split.log"}, split_log());
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(RunIncremental, MonthNotWrittenWholeIsWrittenByTheNextRun)
{
    // The first run reads November and part of December; the second, over
    // the grown log, closes December, but a file of that close (its page or
    // a graph) cannot be written: its state stays the first run's, and the
    // third run, over the same log, reads the same lines again and ends like
    // one clean run (but for the twelve-month graph: see expect_same_output).
    // The history's part is in driver/month_unwritten_test.cpp.
    std::vector<std::string> lines = log_lines(fixture("runs/split.log"));
    std::string first, whole;
    for (size_t i = 0; i < lines.size(); i++)
        (i < 6 ? first : whole) += lines[i];
    whole = first + whole;
    const std::vector<std::string> args = {"-p", "-q", "-n", "h", "part.log"};
    static const char *const dec_files[] = {"usage_1298.html", "daily_usage_1298.gif",
                                            "hourly_usage_1298.gif", "ctry_usage_1298.gif"};
    for (const char *threads : {"1", "3"}) {
        std::vector<std::string> j_args = {"-j", threads};
        j_args.insert(j_args.end(), args.begin(), args.end());
        temp_dir clean;
        run_options all;
        all.files["part.log"] = whole;
        run_result want = run_en(clean.path + "/work", j_args, all);
        ASSERT_EQ(want.status, 0) << want.err;
        for (const char *lost : dec_files) {
            SCOPED_TRACE(std::string(lost) + ", -j " + threads);
            temp_dir t;
            std::string dir = t.path + "/work";
            run_options opt;
            opt.files["part.log"] = first;
            run_result one = run_en(dir, j_args, opt);
            ASSERT_EQ(one.status, 0) << one.err;
            opt.files["part.log"] = whole;
            remove((dir + "/" + lost).c_str());  // the first run's, of December so far
            ASSERT_EQ(mkdir((dir + "/" + lost).c_str(), 0755), 0);
            run_result two = run_en(dir, j_args, opt);
            EXPECT_EQ(two.status, 3);
            EXPECT_NE(two.err.find("Error: A month closed in this run could not be written whole; "
                                   "the state is not saved, so the next run reads these lines "
                                   "again\n"),
                      std::string::npos)
                << two.err;
            EXPECT_TRUE(two.files["statmill.current"] == one.files["statmill.current"]);
            rmdir((dir + "/" + lost).c_str());
            run_result three = run_en(dir, j_args, opt);
            EXPECT_EQ(three.status, 0) << three.err;
            expect_same_files(want, three, {"part.log", "usage.gif"});
            for (const char *name : dec_files)
                EXPECT_EQ(three.files.count(name), 1u) << name;
        }
    }
}

TEST(RunIncremental, StateFileCutAnywhereIsSetAside)
{
    // The state of a real run, cut at every line and at a sample of bytes
    // inside lines: each cut is told as damaged, kept aside as it was, and
    // the month is counted afresh from the run's logs.
    const run_options fresh = split_log();
    const run_result &want = first_split_run();
    ASSERT_EQ(want.status, 0);
    const std::string saved = want.files.at("statmill.current");
    std::vector<size_t> cuts;
    for (size_t at = 0; at < saved.size(); at = saved.find('\n', at) + 1)
        cuts.push_back(at);
    for (size_t at = 1; at < saved.size(); at += 97)
        cuts.push_back(at);
    cuts.push_back(saved.size() - 1);  // all but the last line feed
    for (size_t cut : cuts) {
        SCOPED_TRACE(std::to_string(cut) + " of " + std::to_string(saved.size()) + " bytes");
        run_options opt = fresh;
        opt.files["statmill.current"] = saved.substr(0, cut);
        run_result r = run_program(STATMILL_BIN, {"-p", "-Q", "-T", "-n", "h", "split.log"},
                                   fixed_clock(opt));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err.rfind("Error: Damaged state file, not used: statmill.current, line ", 0),
                  0u)
            << r.err;
        EXPECT_TRUE(r.files["statmill.current.bad"] == opt.files["statmill.current"]);
        EXPECT_EQ(r.out.substr(0, 14), "15 records in ") << r.out;
        EXPECT_TRUE(r.files["usage_0199.html"] == want.files.at("usage_0199.html"));
    }
}

TEST(RunIncremental, StateFileOfThePlainFormatGoesOnLikeOneRun)
{
    // The state a run saved, written again as the plain format has it (row
    // 36 alone on line 95, no sections, so row 37 is lost and the records
    // up to its time count as counted); the next run over the log, grown
    // or not, ends like one run over the whole log. The daily log's first
    // two lines are older than every line after them, so the time rule
    // takes the right ones for counted.
    const std::string real = fixture("daily/access.log");
    size_t two = real.find('\n', real.find('\n') + 1) + 1;
    const std::string groups = "GroupSite 66.249.*\nGroupURL /presentations/*\nHideURL *.png\n"
                               "GroupAgent Mozilla/5.0*\nGroupReferrer *semicomplete*\n";
    const struct {
        const char *what;
        std::string first, then;
        std::vector<std::string> args;
    } cases[] = {
        {"the real lines, nothing new", real, "", {}},
        {"the real lines, two and then the rest", real.substr(0, two), real.substr(two), {}},
        {"groups and hidden entries", real.substr(0, two), real.substr(two), {"-c", "groups.conf"}},
        {"no referrers or agents tallied", real.substr(0, two), real.substr(two),
         {"-R", "0", "-A", "0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"-p", "-Q", "-n", "h"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("access.log");
        temp_dir t;
        run_options opt;
        opt.files["groups.conf"] = groups;
        opt.files["access.log"] = c.first + c.then;
        run_result one = run_en(t.path + "/one", args, opt);
        ASSERT_EQ(one.status, 0) << one.err;
        opt.files["access.log"] = c.first;
        run_result wrote = run_en(t.path + "/wrote", args, opt);
        ASSERT_EQ(wrote.status, 0) << wrote.err;
        opt.files["access.log"] = c.first + c.then;
        opt.files["statmill.hist"] = wrote.files["statmill.hist"];
        opt.files["statmill.current"] = as_plain(wrote.files["statmill.current"]);
        run_result next = run_en(t.path + "/next", args, opt);
        ASSERT_EQ(next.status, 0) << next.err;
        expect_same_files(one, next, {"access.log", "groups.conf", "usage.gif"});
    }
}
