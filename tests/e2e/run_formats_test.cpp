// tests/e2e/run_formats_test.cpp -- the log formats through the program: the
// real log written out in every format gives the pages of the combined log;
// each small fixture is chosen by "auto" and read; a log of the wrong format
// is refused; VirtualHost; the response codes of today; W3C layouts that
// change within a log, with threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../bench/format_log.h"
#include "e2e/console_text.h"
#include "e2e/run_support.h"
#include "support/run_program.h"

using namespace run_e2e;

namespace {

// The environment variable STATMILL_SHARED_DATA wins over the directory compiled in as
// SHARED_DATA_DIR. Only an unset variable falls back to that directory; one set to an empty string
// is still used and gives "/apache_access_2015.log".
std::string real_log_path()
{
    const char *dir = getenv("STATMILL_SHARED_DATA");
    return std::string(dir ? dir : SHARED_DATA_DIR) + "/apache_access_2015.log";
}

// Each line of a combined log through f.
template <typename F> std::string each_line(const std::string &log, F f)
{
    // f gets each line without its line feed, and nothing is added to what it returns, so f has to
    // supply any line feed itself.
    std::string out;
    for (size_t at = 0; at < log.size();) {
        size_t lf = log.find('\n', at);
        // A last line without a line feed still counts: for "a\nb" the second round finds none,
        // takes end = 3 and passes "b", then at = 4 ends the loop. A closing line feed does not
        // produce an extra empty line.
        size_t end = lf == std::string::npos ? log.size() : lf;
        out += f(log.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Each call works in a folder of its own, so no state passes from one call to the next although -p
// is set. The folder lasts only as long as t, and callers compare the file contents held in the
// result. The arguments are a copy, so a caller's args[1] stays the thread count.
run_result run_log(const std::string &log, std::vector<std::string> args)
{
    run_options opt;
    opt.files["in.log"] = log;
    args.insert(args.begin(), {"-p", "-n", "x"});
    args.push_back("in.log");
    temp_dir t;
    return run_en(t.path + "/work", args, opt);
}

// Empty for a preset, whose setting is its own name; otherwise the format string to pass with -F.
// Going through std::string compares the text and not the pointers.
std::string preset_setting(const format_log::format &f)
{
    return std::string(f.name) == f.setting ? "" : f.setting;
}

TEST(RunFormats, RealLogInEveryFormatGivesTheCombinedPages)
{
    // A machine without the shared log skips the test instead of failing it.
    if (access(real_log_path().c_str(), R_OK) != 0)
        GTEST_SKIP() << real_log_path() << " is not there";
    const std::string combined = read_file(real_log_path());
    for (const format_log::format &f : format_log::formats()) {
        SCOPED_TRACE(f.name);
        std::string name = f.name;
        std::string log = format_log::header(name) +
                          each_line(combined, [&](const std::string &l) { return format_log::line_in(name, l); });
        // The expected pages come from a combined log built for this format by reference_line, not
        // from the real log as it stands.
        std::string ref = each_line(combined, [&](const std::string &l) { return format_log::reference_line(name, l); });
        run_result want = run_log(ref, {"-j", "1"});
        // The presets by "auto", the format strings by -F.
        std::vector<std::string> args = {"-j", "1"};
        // In both forms -j comes first, because args[1] is overwritten with the thread count
        // further down.
        if (!preset_setting(f).empty())
            args = {"-j", "1", "-F", f.setting};
        run_result got = run_log(log, args);
        EXPECT_EQ(got.status, 0) << got.err;
        // The "Log format:" line is checked only where no -F was given, as it shows which preset
        // the program picked by itself.
        if (preset_setting(f).empty()) {
            EXPECT_NE(got.out.find("Log format: " + name + "\n"), std::string::npos) << got.out;
        }
        // If the reference run wrote nothing, the comparison that follows would have no pages to
        // compare.
        ASSERT_FALSE(want.files.empty());
        // in.log is left out because the two runs were given different input on purpose.
        expect_same_files(want, got, {"in.log", "statmill.lock"});
        // Threads give the same files and the same console text.
        args[1] = "3";
        run_result threaded = run_log(log, args);
        EXPECT_EQ(mask_console(threaded.out), mask_console(got.out));
        EXPECT_EQ(threaded.err, got.err);
        expect_same_files(got, threaded, {"in.log", "statmill.lock"});
    }
}

// One log under formats/ and how it is read. For a preset, the file name up to its first dot must
// be the preset's name: "vhost_combined.log" expects vhost_combined.
struct fixture_run {
    const char *file, *setting;  // setting null: read by "auto", which names file's preset
    // Text to be found in the console output. "3 records in" also proves that no record was
    // ignored, since "(N ignored)" would stand between "records" and "in".
    const char *summary;
};

TEST(RunFormats, EachFixtureIsChosenAndRead)
{
    static const fixture_run runs[] = {
        {"vhost_combined.log", nullptr, "3 records in"},
        {"w3c.log", nullptr, "12 records (8 ignored) "},
        {"caddy.log", nullptr, "3 records in"},
        {"elb.log", nullptr, "4 records in"},
        {"cloudfront.log", nullptr, "5 records (2 ignored) "},
        {"apache.log", "%h \"%{X-Forwarded-For}i\" %l %u %t \"%r\" %>s %b \"%{Referer}i\" \"%{User-Agent}i\" %D", "3 records in"},
        {"nginx.log", "$remote_addr - $remote_user [$time_local] \"$request\" $status $bytes_sent "
                      "\"$http_referer\" \"$http_user_agent\" \"$gzip_ratio\"", "3 records in"},
    };
    for (const fixture_run &r : runs) {
        SCOPED_TRACE(r.file);
        std::string log = fixture(std::string("formats/") + r.file);
        std::vector<std::string> args = {"-j", "1"};
        if (r.setting != nullptr)
            args = {"-j", "1", "-F", r.setting};
        run_result one = run_log(log, args);
        EXPECT_EQ(one.status, 0);
        // A log that is read without fault must not cause a warning either.
        EXPECT_EQ(one.err, "");
        std::string name = std::string(r.file).substr(0, std::string(r.file).find('.'));
        if (r.setting == nullptr) {
            EXPECT_NE(one.out.find("Log format: " + name + "\n"), std::string::npos) << one.out;
        }
        EXPECT_NE(one.out.find(r.summary), std::string::npos) << one.out;
        args[1] = "2";
        run_result two = run_log(log, args);
        EXPECT_EQ(mask_console(two.out), mask_console(one.out));
        expect_same_files(one, two, {"in.log", "statmill.lock"});
    }
}

// One record of October 2023, so its month page is usage_1023.html.
const std::string COMBINED =
    "203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" 200 5 \"-\" \"a\"\n";

TEST(RunFormats, LogOfAnotherFormatIsRefused)
{
    // The message quotes the first line of caddy.log up to its line feed, so the text follows the
    // fixture if that changes.
    const std::string error =
        "Error: None of the first lines of caddy.log is a record of the log format combined\n"
        "  A line of that format: 203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET /index.html "
        "HTTP/1.1\" 200 2326 \"https://www.example.com/start.html\" \"Mozilla/5.0 (X11; Linux "
        "x86_64)\"\n"
        "  The first line that is not, line 1: " +
        fixture("formats/caddy.log").substr(0, fixture("formats/caddy.log").find('\n')) + "\n";
    // Keeps the one-thread run, so that the run with three threads can be compared with it.
    run_result first;
    for (const char *threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        run_options opt;
        opt.files["good.log"] = COMBINED;
        opt.files["caddy.log"] = fixture("formats/caddy.log");
        temp_dir t;
        run_result r = run_en(t.path + "/work", {"-p", "-n", "x", "-j", threads, "-F", "combined",
                                                 "good.log", "caddy.log"}, opt);
        // One refused log makes the whole run end with 1, even though good.log was counted and its
        // page written.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, error);
        // The other log's pages are written; the refused log is not counted,
        // nor is its place kept for the next run.
        EXPECT_EQ(r.files.count("usage_1023.html"), 1u);
        EXPECT_NE(r.out.find("1 records in"), std::string::npos) << r.out;
        const std::string &state = r.files["statmill.current"];
        EXPECT_NE(state.find(" good.log\n"), std::string::npos);
        EXPECT_EQ(state.find("caddy.log"), std::string::npos);
        if (first.files.empty())
            first = r;
        else
            expect_same_files(first, r, {"good.log", "caddy.log", "statmill.lock"});
    }
    // Alone, it ends the run with nothing written.
    run_result r = run_program(STATMILL_BIN, {"-Q", "-F", "w3c"}, {COMBINED, {}, {}});
    // Here the log comes from standard input, which the message calls STDIN; -Q does not silence
    // this error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error: None of the first lines of STDIN is a record of the log format w3c\n", 0), 0u) << r.err;
    // Holds for no files at all (0 == 0) or for the lock alone (1 == 1); one more file makes the
    // sizes differ.
    EXPECT_EQ(r.files.size(), r.files.count("statmill.lock"));
    // A setting that names no format ends the run before anything is read.
    r = run_program(STATMILL_BIN, {"-F", "apache2"}, {COMBINED, {}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: No such log format: apache2\n");
    // Unlike the refused log above, a bad setting does not even leave a lock file.
    EXPECT_TRUE(r.files.empty());
}

TEST(RunFormats, VirtualHostKeepsOnlyItsRecords)
{
    // The fixture has three records: the exact name keeps two, the *.example.org pattern keeps
    // one. Two VirtualHost lines are alternatives, so a record matching either is kept, and
    // together they keep all three.
    static const struct {
        const char *conf, *summary, *err;
    } cases[] = {
        {"VirtualHost www.example.com\n", "3 records (1 ignored) ", ""},
        {"VirtualHost *.example.org\n", "3 records (2 ignored) ", ""},
        {"VirtualHost www.example.com\nVirtualHost blog.*\n", "3 records in", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conf);
        run_options opt;
        opt.files["in.log"] = fixture("formats/vhost_combined.log");
        opt.files["site.conf"] = c.conf;
        run_result r = run_program(STATMILL_BIN, {"-c", "site.conf", "-n", "x", "in.log"}, opt);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
    run_options opt;
    opt.files["site.conf"] = "VirtualHost www.example.com\n";
    run_result r = run_program(STATMILL_BIN, {"-c", "site.conf", "-n", "x"}, {COMBINED, {}, opt.files});
    EXPECT_EQ(r.status, 0);
    // For a format without a virtual host the setting only warns; the record is still counted, not
    // dropped.
    EXPECT_EQ(r.err, "Warning: VirtualHost is not used, the log format has no virtual host: combined\n");
    EXPECT_NE(r.out.find("1 records in"), std::string::npos) << r.out;
}

// Only the day and the code vary. The day is pasted in as text, so it needs both digits, as in
// "10".
std::string line_with(int code, const char *day)
{
    return "203.0.113.9 - - [" + std::string(day) + "/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" " +
           std::to_string(code) + " 5 \"-\" \"a\"\n";
}

TEST(RunFormats, ResponseCodesOfTodayHaveRowsAndASection)
{
    // This folder serves both runs below, as the second must find the state of the first; run_log
    // would start from an empty one.
    temp_dir t;
    const std::string dir = t.path + "/work";
    run_options opt;
    // 299 is the code without a name here, which gives the "Undefined response code" row.
    opt.files["a.log"] = line_with(429, "10") + line_with(499, "10") + line_with(308, "10") +
                         line_with(200, "10") + line_with(299, "10");
    run_result r = run_en(dir, {"-p", "-n", "x", "a.log"}, opt);
    ASSERT_EQ(r.status, 0);
    const std::string &page = r.files["usage_1023.html"];
    for (const char *row : {"Code 308 - Permanent Redirect", "Code 429 - Too Many Requests",
                            "Code 499 - Client Closed Request (nginx)", "Undefined response code"})
        EXPECT_NE(page.find(row), std::string::npos) << row;
    // Appended after the rows of old: 200 first, then 308, 429 and 499.
    EXPECT_LT(page.find("Code 200 - OK"), page.find("Code 308"));
    const std::string &state = r.files["statmill.current"];
    // The lines are in order of code, though the log has 429 first, and neither 200 nor 299 comes
    // before 308.
    EXPECT_NE(state.find("\n[responses]\n308 1\n429 1\n499 1\n"), std::string::npos) << state;
    // The next run goes on from the state: the counts add up.
    run_options more;
    // 11 October is in the month already saved, so 429 goes from 1 to 2 while 308 and 499 keep
    // their counts.
    more.files["b.log"] = line_with(429, "11");
    // Assigning r replaces its files, so page and state must not be used from here on; the checks
    // look the file up again.
    r = run_en(dir, {"-p", "-n", "x", "b.log"}, more);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.files["statmill.current"].find("\n[responses]\n308 1\n429 2\n499 1\n"),
              std::string::npos) << r.files["statmill.current"];
    // A month without those codes keeps the state it always had.
    r = run_log(line_with(200, "10"), {});
    EXPECT_EQ(r.files["statmill.current"].find("[responses]"), std::string::npos);
}

// A W3C log whose #Fields: lines change every few hundred lines, in several
// batches: with threads each line is read in the layout of the #Fields: line
// before it, as with one.
TEST(RunFormats, W3cLayoutsThatChangeWithThreads)
{
    // The same ten fields in two orders. The two branches that build a line below must match these
    // orders field by field.
    static const char *const layouts[] = {
        "date time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes cs(User-Agent) cs(Referer)",
        "c-ip date time sc-bytes sc-status cs(Referer) cs(User-Agent) cs-method cs-uri-stem cs-uri-query",
    };
    std::string log, ref;
    for (int i = 0; i < 3000; i++) {
        // Blocks of 700 lines alternate: 0-699 use the first layout, 700-1399 the second, and so
        // on to 2800-2999 with the first, which makes five #Fields: lines.
        int layout = i / 700 % 2;
        if (i % 700 == 0)
            log += "#Software: Microsoft Internet Information Services 10.0\n#Fields: " +
                   std::string(layouts[layout]) + "\n";
        char date[40], time[40];
        // 120 lines a day keep the log within one month: the last line, 2999, falls on day 25.
        snprintf(date, sizeof date, "2023-10-%02d", 1 + i / 120);
        snprintf(time, sizeof time, "%02d:%02d:%02d", i / 5 % 24, i % 60, i * 7 % 60);
        std::string host = "198.51.100." + std::to_string(i % 97);
        std::string url = "/p" + std::to_string(i % 41);
        std::string status = i % 13 == 0 ? "404" : "200", size = std::to_string(100 + i % 50);
        // The plus sign stands for a space in the W3C log; the reference line below has "agent 3"
        // where this has "agent+3".
        std::string agent = "agent+" + std::to_string(i % 7), refer = "http://r" + std::to_string(i % 5) + ".example/";
        if (layout == 0)
            log += std::string(date) + " " + time + " " + host + " GET " + url + " - " + status +
                   " " + size + " " + agent + " " + refer + "\n";
        else
            log += host + " " + date + " " + time + " " + size + " " + status + " " + refer + " " +
                   agent + " GET " + url + " -\n";
        // The same record in combined form: date + 8 skips "2023-10-" to leave the day, the W3C
        // time is taken as +0000, and the query "-" adds nothing to the URL.
        ref += host + " - - [" + std::string(date + 8, 2) + "/Oct/2023:" + time + " +0000] \"GET " +
               url + "\" " + status + " " + size + " \"" + refer + "\" \"agent " +
               std::to_string(i % 7) + "\"\n";
    }
    run_result want = run_log(ref, {"-j", "1"});
    run_result one = run_log(log, {"-j", "1", "-F", "w3c"});
    EXPECT_EQ(one.status, 0);
    // Ties the one-thread run to the combined reference; the threaded runs are then compared with
    // that run.
    expect_same_files(want, one, {"in.log", "statmill.lock"});
    for (const char *threads : {"2", "4"}) {
        SCOPED_TRACE(threads);
        run_result many = run_log(log, {"-j", threads, "-F", "w3c"});
        EXPECT_EQ(mask_console(many.out), mask_console(one.out));
        expect_same_files(one, many, {"in.log", "statmill.lock"});
    }
}

}  // namespace
