// tests/e2e/run_threads_test.cpp -- the threaded record path gives what one
// thread gives: every file (pages, graphs, history, state) and every byte on
// the console, in its order, for -j 1 against -j 2, 3, 6 and 8 (two to
// eight threads: no part thread, one, three, four counting in the tables).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "e2e/run_support.h"
#include "support/compress.h"
#include "support/run_program.h"

using namespace run_e2e;

namespace {

const char *const thread_counts[] = {"2", "3", "6", "8"};

// The sample log's real lines (May 2015, a little out of time order).
const std::vector<std::string> &sample_lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        std::string all = read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log");
        for (size_t at = 0; at < all.size();) {
            size_t lf = all.find('\n', at);
            size_t end = lf == std::string::npos ? all.size() : lf + 1;
            v.push_back(all.substr(at, end - at));
            at = end;
        }
        return v;
    }();
    return lines;
}

// The line with its month and day replaced ("[17/May/2015" becomes
// "[dd/Mmm/2015"), its host given a suffix so that the months hold more
// distinct sites than the sample.
std::string moved(const std::string &line, const char *month, int day, int variant)
{
    std::string l = line;
    size_t at = l.find('[');
    if (at != std::string::npos && at + 7 < l.size()) {
        char dd[3] = {(char)('0' + day / 10), (char)('0' + day % 10), 0};
        l.replace(at + 1, 2, dd);
        l.replace(at + 4, 3, month);
    }
    if (variant > 0) {
        size_t blank = l.find(' ');
        if (blank != std::string::npos)
            l.insert(blank, ".v" + std::to_string(variant));
    }
    return l;
}

// A log of several batches' length over January, February, January again
// (a month that returns) and March, its days now and then out of order,
// with the lines the reader and the parser reject or cut between them.
std::string mixed_log()
{
    static const std::string log = [] {
        const std::vector<std::string> &s = sample_lines();
        std::string out = "format=%Ses->client.ip% ...\n";  // the header a log may begin with
        struct stretch {
            const char *month;
            int first_day, days, variant;
        } stretches[] = {{"Jan", 1, 28, 0}, {"Feb", 3, 20, 1}, {"Jan", 20, 5, 2}, {"Mar", 1, 31, 3}};
        int n = 0;
        for (const stretch &st : stretches) {
            for (size_t i = 0; i < s.size(); i++, n++) {
                int day = st.first_day + (int)(i * (size_t)st.days / s.size());
                if (i % 97 == 13 && day > st.first_day)
                    day--;  // a line of the day before, after the day changed
                out += moved(s[i], st.month, day, st.variant + (int)(i % 5 == 0));
                if (n % 211 == 7)
                    out += "this is not a log line\n";
                if (n % 509 == 11)
                    out += std::string(5000, 'x') + "\n";  // oversized, dropped in parts
                if (n % 337 == 19)
                    out += "host.example - - [32/Jan/2015:10:00:00 +0000] \"GET / HTTP/1.0\" 200 1\n";
                if (n % 401 == 23)
                    out += std::string(70, 'h') + " - - [05/" + st.month +
                           "/2015:10:00:00 +0000] \"GET /" + std::string(200, 'u') +
                           " HTTP/1.0\" 200 10 \"http://r.example/" + std::string(1100, 'r') +
                           "\" \"a\"\n";  // fields cut, with their warnings
                if (n % 613 == 29)
                    out += "crlf.example - - [06/" + std::string(st.month) +
                           "/2015:11:00:00 +0000] \"GET /crlf HTTP/1.0\" 304 -\r\n";
            }
        }
        return out;
    }();
    return log;
}

// The mixed log out of time order: lines logged late (each seventh one
// after the forty that follow it), lines of 1970 (a clock not yet set), and
// near the end a line of the next year, which begins its month, so that the
// lines after it belong to an earlier month.
std::string disorderly_log()
{
    std::vector<std::string> lines;
    const std::string log = mixed_log();
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at) + 1;
        lines.push_back(log.substr(at, end - at));
        at = end;
    }
    for (size_t i = 0; i + 40 < lines.size(); i += 7)
        std::rotate(lines.begin() + (long)i, lines.begin() + (long)i + 1,
                    lines.begin() + (long)i + 41);
    std::string out;
    for (size_t i = 0; i < lines.size(); i++) {
        out += lines[i];
        if (i % 500 == 250)
            out += "clock.example - - [01/Jan/1970:00:00:0" + std::to_string(i % 10) +
                   " +0000] \"GET / HTTP/1.0\" 200 10\n";
        if (i == lines.size() - 300)
            out += "next.example - - [02/Jan/2016:10:00:00 +0000] \"GET / HTTP/1.0\" 200 10\n";
    }
    return out;
}

// Two months of many sites, URLs, referrers and agents with equal hits, so
// that the ties of every top table fall across the ranges of buckets a
// month's close walks apart, and the sites' countries gather from all of
// them. With huge, some sites have bytes far beyond what a double sums
// exactly in any order (2^63, where a double steps by 2 KiB, among sites of
// 1500 bytes), which the countries' sums must still add up in walking order.
std::string tied_log(bool huge)
{
    static const char *const tlds[] = {"de", "com", "fr", "uk", "net", "example", "jp"};
    std::string out;
    for (const char *month : {"Jan", "Feb"}) {
        for (int i = 0; i < 800; i++) {
            std::string host = "s" + std::to_string(i) + "." + tlds[i % 7];
            std::string size = huge && i % 50 == 7 ? "9223372036854775808" : std::to_string(1500 + i % 7);
            int day = 1 + i * 27 / 800;
            char date[40];
            snprintf(date, sizeof date, "[%02d/%s/2015:10:%02d:00 +0000]", day, month, i % 60);
            std::string line = host + " - - " + date + " \"GET /u" + std::to_string(i % 150) +
                               " HTTP/1.0\" 200 " + size + " \"http://r" +
                               std::to_string(i % 120) + ".example/\" \"agent-" +
                               std::to_string(i % 60) + "\"\n";
            out += line;
            if (i % 3 == 0)
                out += line;
        }
    }
    return out;
}

struct run_case {
    const char *name;
    std::vector<std::string> args;  // before the -j option
    std::vector<std::pair<std::string, std::string>> files;
    std::string input;              // standard input
};

run_result run_with(const run_case &c, const char *threads, const std::string &dir)
{
    run_options opt;
    for (const auto &f : c.files)
        opt.files[f.first] = f.second;
    opt.input = c.input;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"-j", threads});
    return run_en(dir, args, opt);
}

// Every byte of two runs the same: exit code, console text (but the run's
// seconds), every file the runs left.
void expect_same_run(const run_result &one, const run_result &many)
{
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(mask_console(many.out), mask_console(one.out));
    EXPECT_EQ(many.err, one.err);
    ASSERT_EQ(many.files.size(), one.files.size());
    for (const auto &f : one.files) {
        SCOPED_TRACE(f.first);
        ASSERT_EQ(many.files.count(f.first), 1u);
        EXPECT_TRUE(many.files.at(f.first) == f.second);
    }
}

void expect_same_with_threads(const run_case &c)
{
    SCOPED_TRACE(c.name);
    temp_dir t;
    run_result one = run_with(c, "1", t.path + "/one");
    ASSERT_NE(one.status, -1);
    for (const char *threads : thread_counts) {
        SCOPED_TRACE(std::string("-j ") + threads);
        run_result many = run_with(c, threads, t.path + "/j" + threads);
        expect_same_run(one, many);
    }
}

}  // namespace

TEST(RunThreads, SameFilesAndConsoleAsOneThread)
{
    const std::string log = mixed_log();
    const std::string groups =
        "GroupSite *.v1\nGroupURL /presentations/*\nGroupReferrer -\nGroupAgent Mozilla\n"
        "HideSite *.v2\nIgnoreURL /favicon.ico\nIgnoreSite 66.249.73.135\n";
    const run_case cases[] = {
        {"months, bad and cut lines", {}, {{"access.log", log}}, ""},
        {"the same with -d", {"-d"}, {{"access.log", log}}, ""},
        {"quiet, with the summary", {"-q", "-T"}, {{"access.log", log}}, ""},
        {"groups, hidden and ignored entries",
         {"-c", "groups.conf"}, {{"access.log", log}, {"groups.conf", groups}}, ""},
        {"the tables of kinds", {"-c", std::string(SOURCE_DIR) + "/samples/tables.conf"},
         {{"access.log", log}}, ""},
        {"no referrers or agents tallied", {"-R", "0", "-A", "0", "-M", "3"},
         {{"access.log", log}}, ""},
        {"incremental, from nothing", {"-p"}, {{"access.log", log}}, ""},
        {"incremental, with the tables of kinds",
         {"-p", "-c", std::string(SOURCE_DIR) + "/samples/tables.conf"}, {{"access.log", log}},
         ""},
        // Sites placed by a database: by one job of the close with libloc, by
        // every thread's ranges with a MaxMind DB (without Debian's database
        // installed, the run says so alike).
        {"countries from Debian's location database",
         {"-L", "/usr/share/libloc-location/location.db"}, {{"access.log", log}}, ""},
        {"countries from a MaxMind DB",
         {"-L", std::string(SOURCE_DIR) + "/tests/fixtures/geo/countries.mmdb"},
         {{"access.log", log}}, ""},
        {"out of time order, across months and years", {}, {{"access.log", disorderly_log()}},
         ""},
        {"out of time order, incremental", {"-p"}, {{"access.log", disorderly_log()}}, ""},
        {"ties across the buckets", {}, {{"access.log", tied_log(false)}}, ""},
        {"ties, and bytes no double sums exactly", {"-C", "10"},
         {{"access.log", tied_log(true)}}, ""},
        {"gzip in two members", {}, {{"access.log.gz", gzip_of(log.substr(0, log.size() / 3)) +
                                                        gzip_of(log.substr(log.size() / 3))}},
         ""},
        {"bzip2", {}, {{"access.log.bz2", bzip2_of(log)}}, ""},
        {"standard input", {}, {}, log},
        {"several logs, one damaged", {"a.log", "b.log.gz", "c.log"},
         {{"a.log", log.substr(0, log.size() / 2)},
          {"b.log.gz", gzip_of(sample_lines()[0] + sample_lines()[1]).substr(0, 30)},
          {"c.log", log.substr(log.size() / 2)}},
         ""},
        {"more threads than lines", {}, {{"access.log", sample_lines()[0] + sample_lines()[1]}},
         ""},
        {"no valid record", {}, {{"access.log", "not a record\n\nnor this\n"}}, ""},
        {"an empty log", {}, {{"access.log", ""}}, ""},
    };
    for (const run_case &c : cases) {
        run_case with_log = c;
        if (with_log.args.empty() || with_log.args[0] != "a.log") {
            bool named = false;
            for (const auto &f : c.files)
                named = named || f.first.rfind("access.log", 0) == 0;
            if (named)
                with_log.args.push_back(c.files[0].first);
        }
        expect_same_with_threads(with_log);
    }
}

TEST(RunThreads, IncrementalRunsOverASplitLog)
{
    // A log that grows: read in three runs with -p, each going on where the
    // one before stopped; every run the same with any number of threads.
    const std::string log = mixed_log();
    size_t cuts[] = {log.find('\n', log.size() / 3) + 1, log.find('\n', 2 * log.size() / 3) + 1,
                     log.size()};
    temp_dir t;
    std::vector<std::string> dirs = {"one"};
    for (const char *threads : thread_counts)
        dirs.push_back(std::string("j") + threads);
    std::vector<std::vector<run_result>> runs(dirs.size());
    for (size_t d = 0; d < dirs.size(); d++) {
        for (size_t cut : cuts) {
            run_options opt;
            opt.files["access.log"] = log.substr(0, cut);
            const char *threads = d == 0 ? "1" : thread_counts[d - 1];
            runs[d].push_back(
                run_en(t.path + "/" + dirs[d], {"-j", threads, "-p", "access.log"}, opt));
        }
    }
    for (size_t d = 1; d < dirs.size(); d++) {
        for (size_t k = 0; k < runs[d].size(); k++) {
            SCOPED_TRACE(dirs[d] + ", run " + std::to_string(k + 1));
            expect_same_run(runs[0][k], runs[d][k]);
        }
    }
    // The last run went on from the state: its summary counts the lines
    // before as ignored.
    EXPECT_NE(runs[0].back().out.find(" ignored"), std::string::npos) << runs[0].back().out;
}

TEST(RunThreads, CompressedLogsThatGoOnOrChange)
{
    // Three -p runs: a compressed log, the same grown (read up to where the
    // last run stopped, then counted on), then one that begins the same but
    // whose line before that place is another, grown too (read from its
    // start again: the decoding starts over).
    const std::string log = mixed_log();
    size_t half = log.find('\n', log.size() / 2) + 1;
    std::string changed = log + log.substr(0, half);
    size_t last = log.rfind('\n', log.size() - 2) + 1;  // the last line's first byte
    changed[last] = changed[last] == '1' ? '2' : '1';
    const std::string logs[] = {gzip_of(log.substr(0, half)), gzip_of(log), gzip_of(changed)};
    temp_dir t;
    std::vector<run_result> one;
    for (const char *threads : {"1", "2", "6", "8"}) {
        SCOPED_TRACE(std::string("-j ") + threads);
        std::vector<run_result> runs;
        for (const std::string &gz : logs) {
            run_options opt;
            opt.files["access.log.gz"] = gz;
            runs.push_back(run_en(t.path + "/j" + threads, {"-j", threads, "-p", "access.log.gz"}, opt));
        }
        if (one.empty()) {
            one = runs;
            EXPECT_NE(one[1].out.find(" ignored"), std::string::npos) << one[1].out;
            EXPECT_NE(one[2].err.find("read from its start"), std::string::npos) << one[2].err;
            continue;
        }
        for (size_t k = 0; k < runs.size(); k++) {
            SCOPED_TRACE("run " + std::to_string(k + 1));
            expect_same_run(one[k], runs[k]);
        }
    }
}

TEST(RunThreads, FilesNotWrittenAreSaidInTheirOrder)
{
    // A month's graphs are drawn on threads of their own: what their files
    // say when they cannot be written (directories in place of the graphs
    // and pages of every month) comes out as one thread says it.
    const std::string log = mixed_log();
    std::vector<std::string> taken;
    for (const char *mm : {"01", "02", "03"})
        for (const char *name : {"daily_usage_", "hourly_usage_", "ctry_usage_", "usage_"})
            taken.push_back(std::string(name) + mm + "15" + (name[0] == 'u' ? ".html" : ".gif"));
    temp_dir t;
    run_result one;
    for (const char *threads : {"1", "2", "6", "8"}) {
        SCOPED_TRACE(std::string("-j ") + threads);
        std::string dir = t.path + "/j" + threads;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        for (const std::string &name : taken)
            ASSERT_EQ(mkdir((dir + "/" + name).c_str(), 0755), 0);
        run_options opt;
        opt.files["access.log"] = log;
        run_result r = run_en(dir, {"-j", threads, "access.log"}, opt);
        if (threads[0] == '1') {
            EXPECT_EQ(r.status, 3);
            EXPECT_NE(r.err.find("hourly_usage_0315.gif"), std::string::npos) << r.err;
            one = r;
            continue;
        }
        expect_same_run(one, r);
    }
}
