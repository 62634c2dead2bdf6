// tests/e2e/run_merged_logs_test.cpp -- the logs of a run read as one log in
// time order, whatever order they are named in: the rotations of a week
// named newest first (as access.log* names them) or oldest first, without
// and with -p and a daily rotation (create, copytruncate, both with
// delaycompress), give the pages of one run over the whole log; the logs of
// two servers named together give the pages of their lines merged by time;
// a log whose dates jump back is told once.
//
// The week: the 300 real lines of daily/access.log (17 and 18 May 2015, out
// of time order as a server writes them: a request is logged when it ends,
// stamped with when it began) played once a day from 27 April to 3 May
// 2015, their three hours stretched over 21 from 06:00 each day, so that the week
// crosses the end of April and each day keeps the real disorder (a line up
// to some minutes older than the line before it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "e2e/run_support.h"
#include "support/compress.h"

using namespace run_e2e;

namespace {

const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Seconds from a fixed day, by the civil calendar (only differences count).
long long seconds_of(int y, int m, int d, int h, int mi, int s)
{
    long long yy = m <= 2 ? y - 1 : y, mm = m <= 2 ? m + 9 : m - 3;
    long long days = 365 * yy + yy / 4 - yy / 100 + yy / 400 + (153 * mm + 2) / 5 + d - 1;
    return ((days * 24 + h) * 60 + mi) * 60 + s;
}

struct dated {
    std::string line;
    long long t;
};

// The time of a Common Log Format line.
long long time_of(const std::string &line)
{
    int d = 0, y = 0, h = 0, mi = 0, s = 0;
    char mon[4] = {};
    sscanf(line.c_str() + line.find('['), "[%d/%3s/%d:%d:%d:%d", &d, mon, &y, &h, &mi, &s);
    int m = 0;
    for (int i = 0; i < 12; i++)
        if (std::string(mon) == month_names[i])
            m = i + 1;
    return seconds_of(y, m, d, h, mi, s);
}

// The line with its date set to t, a time of the week of 27 April 2015.
std::string redated(const std::string &line, long long t)
{
    static const struct { int day, month; } week_days[] = {
        {27, 4}, {28, 4}, {29, 4}, {30, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    long long from_monday = t - seconds_of(2015, 4, 27, 0, 0, 0), sec = from_monday % 86400;
    const auto &d = week_days[from_monday / 86400];
    char date[32];
    snprintf(date, sizeof date, "[%02d/%s/2015:%02lld:%02lld:%02lld", d.day,
             month_names[d.month - 1], sec / 3600, sec / 60 % 60, sec % 60);
    std::string l = line;
    l.replace(l.find('['), 21, date);
    return l;
}

// The week's lines, in the order the server wrote them.
const std::vector<dated> &week()
{
    static const std::vector<dated> lines = [] {
        std::vector<dated> real;
        for (const std::string &l : lines_of(fixture("daily/access.log")))
            real.push_back({l + "\n", time_of(l)});
        long long first = real[0].t;
        for (const dated &d : real)
            first = std::min(first, d.t);
        std::vector<dated> out;
        for (int day = 0; day < 7; day++) {
            long long morning = seconds_of(2015, 4, 27, 6, 0, 0) + day * 86400LL;
            for (const dated &d : real) {
                long long t = morning + (d.t - first) * 7;
                out.push_back({redated(d.line, t), t});
            }
        }
        return out;
    }();
    return lines;
}

std::string text_of(const std::vector<dated> &lines, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to; i++)
        text += lines[i].line;
    return text;
}

// Where each day's log ends, as a rotation at 06:25 cuts it: the first line
// at or after 06:25 of the next day behind which no later line is older (a
// quiet moment, as rotations are timed for), so that reading the logs in
// time order gives the lines as the server wrote them.
std::vector<size_t> rotations()
{
    const std::vector<dated> &w = week();
    std::vector<size_t> cuts;
    std::vector<long long> min_after(w.size() + 1, 1LL << 62);
    for (size_t i = w.size(); i-- > 0;)
        min_after[i] = std::min(min_after[i + 1], w[i].t);
    for (int day = 1; day < 7; day++) {
        long long at = seconds_of(2015, 4, 27, 6, 25, 0) + day * 86400LL;
        long long max_before = 0;
        size_t cut = 0;
        for (size_t i = 0; i < w.size() && cut == 0; i++) {
            if (i > 0 && w[i - 1].t >= at && max_before < min_after[i])
                cut = i;
            max_before = std::max(max_before, w[i].t);
        }
        cuts.push_back(cut);
    }
    cuts.push_back(w.size());
    return cuts;
}

// The files of a run over the whole week, named as one log.
const run_result &whole_week(bool incremental)
{
    static temp_dir t;
    static run_result want[2];
    run_result &w = want[incremental];
    if (w.status < 0) {
        run_options opt;
        opt.files["week.log"] = text_of(week(), 0, week().size());
        std::vector<std::string> args = {"-n", "www.example.org", "-q", "week.log"};
        if (incremental)
            args.insert(args.begin(), "-p");
        w = run_en(t.path + (incremental ? "/p" : "/plain"), args, opt);
    }
    return w;
}

// What a run said but for the warnings of the real lines whose requests are
// longer than their field.
std::string without_cut_requests(const std::string &err)
{
    std::string rest;
    for (const std::string &l : lines_of(err))
        if (l.rfind("Warning: Truncating oversized request field", 0) != 0)
            rest += l + "\n";
    return rest;
}

// The index page of daily runs is that of one run, but for the total of
// KBytes: April's bytes come back from the history file in whole KBytes in
// the runs after the one that closed April, where one run adds them up
// unrounded.
void expect_index_like(const std::string &want, const std::string &got)
{
    std::vector<std::string> w = lines_of(want), g = lines_of(got);
    ASSERT_EQ(w.size(), g.size());
    for (size_t i = 0; i < w.size(); i++) {
        if (w[i] == g[i])
            continue;
        SCOPED_TRACE(w[i] + " against " + g[i]);
        ASSERT_GT(i, 0u);
        EXPECT_NE(w[i - 1].find(">Totals<"), std::string::npos);
        const char *tag = "<FONT SIZE=\"-1\">";
        long long a = atoll(w[i].c_str() + w[i].find(tag) + strlen(tag));
        long long b = atoll(g[i].c_str() + g[i].find(tag) + strlen(tag));
        EXPECT_LE(std::llabs(a - b), 1);
    }
}

void put(const std::string &dir, const std::string &name, const std::string &text)
{
    std::filesystem::create_directories(dir);
    write_file(dir + "/" + name, text);
}

// The rotated logs there are, newest first (as access.log* names them).
std::vector<std::string> logs_in(const std::string &dir)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(dir + "/access.log"))
        names.push_back("access.log");
    if (std::filesystem::exists(dir + "/access.log.1"))
        names.push_back("access.log.1");
    for (int k = 2; std::filesystem::exists(dir + "/access.log." + std::to_string(k) + ".gz"); k++)
        names.push_back("access.log." + std::to_string(k) + ".gz");
    return names;
}

// A rotation with delaycompress, as logrotate makes it: LOG.n.gz move up
// one, LOG.1 is compressed to LOG.2.gz, and LOG becomes LOG.1, renamed
// (create) or copied and emptied in place (copytruncate).
void rotate(const std::string &dir, bool copytruncate)
{
    namespace fs = std::filesystem;
    int last = 2;
    while (fs::exists(dir + "/access.log." + std::to_string(last) + ".gz"))
        last++;
    for (int k = last - 1; k >= 2; k--)
        fs::rename(dir + "/access.log." + std::to_string(k) + ".gz",
                   dir + "/access.log." + std::to_string(k + 1) + ".gz");
    if (fs::exists(dir + "/access.log.1")) {
        write_file(dir + "/access.log.2.gz", gzip_of(read_file(dir + "/access.log.1")));
        fs::remove(dir + "/access.log.1");
    }
    if (copytruncate) {
        fs::copy_file(dir + "/access.log", dir + "/access.log.1");
        write_file(dir + "/access.log", "");
    } else {
        fs::rename(dir + "/access.log", dir + "/access.log.1");
    }
}

// The logs of the two servers behind a load balancer: each host's lines go
// to one of them.
std::vector<std::string> two_servers()
{
    std::string a, b;
    for (const dated &d : week()) {
        unsigned h = 0;
        for (size_t i = 0; d.line[i] != ' '; i++)
            h = h * 31 + (unsigned char)d.line[i];
        (h % 2 ? a : b) += d.line;
    }
    return {a, b};
}

// The lines of the logs merged by time: at every line the oldest of the
// logs' next lines, of equal times the one of the log named first.
std::string merged(const std::vector<std::string> &logs)
{
    std::vector<std::vector<std::string>> lines;
    for (const std::string &l : logs) {
        lines.emplace_back();
        for (const std::string &line : lines_of(l))
            lines.back().push_back(line + "\n");
    }
    std::vector<size_t> at(logs.size(), 0);
    std::string out;
    for (;;) {
        int best = -1;
        for (size_t i = 0; i < lines.size(); i++)
            if (at[i] < lines[i].size() &&
                (best < 0 || time_of(lines[i][at[i]]) < time_of(lines[best][at[best]])))
                best = (int)i;
        if (best < 0)
            return out;
        out += lines[best][at[best]++];
    }
}

}  // namespace

TEST(RunMerged, AWeekOfRotatedLogsInEitherOrder)
{
    // The fault of the logs read in turn: named newest first, April's page
    // was written again from the older logs' records alone.
    const std::vector<size_t> cuts = rotations();
    ASSERT_EQ(cuts.size(), 7u);
    for (size_t c : cuts)
        ASSERT_GT(c, 0u) << "each day has its quiet moment";
    const run_result &want = whole_week(false);
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_EQ(want.files.count("usage_0415.html"), 1u);
    ASSERT_EQ(want.files.count("usage_0515.html"), 1u);
    run_options opt;
    std::vector<std::string> newest_first;
    for (size_t day = 0; day < 7; day++) {
        size_t from = day == 0 ? 0 : cuts[day - 1];
        std::string text = text_of(week(), from, cuts[day]);
        std::string name = day == 6 ? "access.log"
                           : day == 5 ? "access.log.1"
                                      : "access.log." + std::to_string(6 - day) + ".gz";
        opt.files[name] = day < 5 ? gzip_of(text) : text;
        newest_first.insert(newest_first.begin(), name);
    }
    std::vector<std::string> oldest_first(newest_first.rbegin(), newest_first.rend());
    for (const char *threads : {"1", "3"}) {
        for (const auto &order : {newest_first, oldest_first}) {
            SCOPED_TRACE(std::string("-j ") + threads + ", " + order[0] + " first");
            std::vector<std::string> args = {"-n", "www.example.org", "-q", "-j", threads};
            args.insert(args.end(), order.begin(), order.end());
            temp_dir t;
            run_result r = run_en(t.path + "/work", args, opt);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, want.err);  // the warnings of the lines with long requests
            expect_same_files(want, r, {"week.log", "access.log"});
        }
    }
}

TEST(RunMerged, DailyRunsOverARotationNamedInEitherOrder)
{
    // Each day: the day's lines up to the rotation at 06:25, the rotation,
    // the next lines, then the run of 07:00 over every log there is; the
    // same command again the same day adds nothing. After the week the
    // pages, the history and the month in the state are those of one run.
    const std::vector<size_t> cuts = rotations();
    const run_result &want = whole_week(true);
    ASSERT_EQ(want.status, 0) << want.err;
    for (bool copytruncate : {false, true}) {
        for (bool newest_first : {true, false}) {
            for (const char *threads : {"1", "3"}) {
                SCOPED_TRACE(std::string(copytruncate ? "copytruncate" : "create") +
                             (newest_first ? ", newest first" : ", oldest first") + ", -j " +
                             threads);
                temp_dir t;
                std::string dir = t.path + "/work";
                size_t written = 0;
                run_result r;
                for (size_t day = 0; day < 7; day++) {
                    size_t cut = day == 0 ? 0 : cuts[day - 1];
                    size_t seven = day == 6 ? week().size() : std::min(cut + 7, cuts[day]);
                    std::string log = std::filesystem::exists(dir + "/access.log")
                                          ? read_file(dir + "/access.log") : "";
                    put(dir, "access.log", log + text_of(week(), written, cut));
                    if (day > 0)
                        rotate(dir, copytruncate);
                    log = std::filesystem::exists(dir + "/access.log") ? read_file(dir + "/access.log")
                                                                       : "";
                    put(dir, "access.log", log + text_of(week(), cut, seven));
                    written = seven;
                    std::vector<std::string> names = logs_in(dir);
                    if (!newest_first)
                        std::reverse(names.begin(), names.end());
                    std::vector<std::string> args = {"-p", "-q", "-T", "-j", threads, "-n",
                                                     "www.example.org"};
                    args.insert(args.end(), names.begin(), names.end());
                    r = run_en(dir, args);
                    ASSERT_EQ(r.status, 0) << r.err;
                    EXPECT_EQ(without_cut_requests(r.err), "") << "day " << day;
                    if (day == 3) {  // again the same day: nothing counted twice
                        r = run_en(dir, args);
                        EXPECT_NE(r.out.find("(" + std::to_string(written) + " ignored)"),
                                  std::string::npos)
                            << r.out;
                    }
                }
                expect_same_files(want, r, {"week.log", "index.html"});
                expect_index_like(want.files.at("index.html"), r.files.at("index.html"));
            }
        }
    }
}

TEST(RunMerged, TwoServersNamedTogetherGiveTheirMergedLog)
{
    // The lines of each server are out of order, and the two often stamp
    // the same second: of equal times the log named first comes first, so
    // each order has its own merged log.
    const std::vector<std::string> logs = two_servers();
    ASSERT_FALSE(logs[0].empty());
    ASSERT_FALSE(logs[1].empty());
    for (bool swapped : {false, true}) {
        std::vector<std::string> order = swapped ? std::vector<std::string>{logs[1], logs[0]} : logs;
        SCOPED_TRACE(swapped ? "b.log first" : "a.log first");
        run_options one;
        one.files["merged.log"] = merged(order);
        temp_dir t;
        run_result want = run_en(t.path + "/one", {"-n", "www.example.org", "-q", "merged.log"}, one);
        ASSERT_EQ(want.status, 0) << want.err;
        run_options two;
        two.files["a.log"] = logs[0];
        two.files["b.log.gz"] = gzip_of(logs[1]);
        for (const char *threads : {"1", "4"}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> args = {"-n", "www.example.org", "-q", "-j", threads};
            if (swapped)
                args.insert(args.end(), {"b.log.gz", "a.log"});
            else
                args.insert(args.end(), {"a.log", "b.log.gz"});
            run_result r = run_en(t.path + "/j" + threads + (swapped ? "b" : "a"), args, two);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, want.err);
            expect_same_files(want, r, {"merged.log"});
        }
    }
}

TEST(RunMerged, W3cLogsKeepTheirOwnLayouts)
{
    // Two IIS servers, each with the "#Fields:" lines of its own: each log's
    // lines are read in its layout however they interleave.
    static const char *const layouts[] = {
        "date time c-ip cs-method cs-uri-stem sc-status sc-bytes cs(User-Agent)",
        "c-ip sc-bytes date time sc-status cs(User-Agent) cs-method cs-uri-stem",
    };
    std::string w3c[2], clf[2];
    for (int s = 0; s < 2; s++) {
        w3c[s] = "#Software: Microsoft Internet Information Services 10.0\n#Fields: " +
                 std::string(layouts[s]) + "\n";
        for (int i = 0; i < 400; i++) {
            char time[16];
            int sec = i * 9 + s * 4;
            snprintf(time, sizeof time, "%02d:%02d:%02d", sec / 3600, sec / 60 % 60, sec % 60);
            std::string host = "198.51.100." + std::to_string(i % 37 + 50 * s);
            std::string url = "/p" + std::to_string(i % 23), size = std::to_string(100 + i % 50);
            std::string agent = "agent+" + std::to_string(i % 7 + s);
            w3c[s] += s == 0 ? "2023-10-02 " + std::string(time) + " " + host + " GET " + url +
                                   " 200 " + size + " " + agent + "\n"
                             : host + " " + size + " 2023-10-02 " + time + " 200 " + agent +
                                   " GET " + url + "\n";
            clf[s] += host + " - - [02/Oct/2023:" + time + " +0000] \"GET " + url + "\" 200 " +
                      size + " \"-\" \"agent " + std::to_string(i % 7 + s) + "\"\n";
        }
    }
    temp_dir t;
    run_options one;
    one.files["merged.log"] = merged({clf[0], clf[1]});
    run_result want = run_en(t.path + "/one", {"-q", "-n", "x", "merged.log"}, one);
    ASSERT_EQ(want.status, 0) << want.err;
    run_options two;
    two.files["a.log"] = w3c[0];
    two.files["b.log"] = w3c[1];
    for (const char *threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        run_result r = run_en(t.path + "/j" + threads,
                              {"-q", "-n", "x", "-F", "w3c", "-j", threads, "a.log", "b.log"}, two);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expect_same_files(want, r, {"merged.log", "a.log", "b.log"});
    }
}

TEST(RunMerged, ALogThatGoesBackInTimeIsToldOnce)
{
    // Logs named newest first go back nowhere; a log whose dates jump back
    // two hours, twice, is told once, at the first jump, and so is each
    // such log of the run.
    auto line = [](const char *host, int hour, int min) {
        char l[128];
        snprintf(l, sizeof l, "%s - - [04/May/2015:%02d:%02d:00 +0000] \"GET / HTTP/1.0\" 200 1\n",
                 host, hour, min);
        return std::string(l);
    };
    std::string early, late, jumps, other;
    for (int m = 0; m < 30; m++) {
        early += line("e", 8, m);
        late += line("l", 9, m);
        jumps += line("j", 12, m) + (m == 10 || m == 20 ? line("j", 10, m) : "");
        other += line("o", 12, m) + (m == 15 ? line("o", 9, m) : "");
    }
    const struct {
        const char *name;
        std::vector<std::string> names;
        std::string err;
    } cases[] = {
        {"rotated logs newest first", {"late.log", "early.log"}, ""},
        {"one log that jumps back twice", {"early.log", "jumps.log"},
         "Warning: Log goes back in time by more than an hour: jumps.log, line 12\n"},
        {"two logs that jump back", {"other.log", "jumps.log"},
         "Warning: Log goes back in time by more than an hour: jumps.log, line 12\n"
         "Warning: Log goes back in time by more than an hour: other.log, line 17\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run_options opt;
        opt.files = {{"early.log", early}, {"late.log", late}, {"jumps.log", jumps},
                     {"other.log", other}};
        for (const char *threads : {"1", "2"}) {
            std::vector<std::string> args = {"-q", "-n", "x", "-j", threads};
            args.insert(args.end(), c.names.begin(), c.names.end());
            temp_dir t;
            run_result r = run_en(t.path + "/work", args, opt);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, c.err) << "-j " << threads;
        }
    }
}
