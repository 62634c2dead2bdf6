// tests/e2e/run_time_order_test.cpp -- records out of time order: the time
// only moves forward, and every record is counted under its own day and hour.
//
// Real log lines (the bundled sample, and the whole real log of ../shared
// when it is there) are put out of order as a server writes them (each
// record logged when its request ends, up to some delay after its stamp),
// with a few lines moved far away; the days and hours of the pages and the
// state must hold what the same records sorted by time give, counted here
// from the lines themselves. Across a month's end, a record of the month
// just closed is counted at the current time when it is at most an hour
// older, and left out when further back: the expected figures below apply
// that rule, record by record, to the lines as they come.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "e2e/run_support.h"

using namespace run_e2e;

namespace {

const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct rec {
    std::string line;
    int year, month, day, hour;
    long long t;  // seconds, for comparing
    int file;     // code 200
    double bytes;
};

long long seconds_of(int y, int m, int d, int h, int mi, int s)
{
    // Days since a fixed day by the civil calendar (only differences count).
    long long yy = m <= 2 ? y - 1 : y, mm = m <= 2 ? m + 9 : m - 3;
    long long days = 365 * yy + yy / 4 - yy / 100 + yy / 400 + (153 * mm + 2) / 5 + d - 1;
    return ((days * 24 + h) * 60 + mi) * 60 + s;
}

rec parse(const std::string &line)
{
    rec r{line, 0, 0, 0, 0, 0, 0, 0};
    size_t at = line.find('[');
    int mi = 0, s = 0;
    char mon[4] = {};
    sscanf(line.c_str() + at, "[%d/%3s/%d:%d:%d:%d", &r.day, mon, &r.year, &r.hour, &mi, &s);
    for (int i = 0; i < 12; i++)
        if (std::string(mon) == months[i])
            r.month = i + 1;
    r.t = seconds_of(r.year, r.month, r.day, r.hour, mi, s);
    size_t req = line.find('"', at);
    size_t end = line.find("\" ", req + 1);
    int code = atoi(line.c_str() + end + 2);
    const char *size = line.c_str() + line.find(' ', end + 2) + 1;
    r.file = code == 200;
    r.bytes = *size == '-' ? 0.0 : strtod(size, nullptr);
    return r;
}

std::vector<rec> records_of(const std::string &text)
{
    std::vector<rec> v;
    for (const std::string &l : lines_of(text))
        v.push_back(parse(l));
    return v;
}

std::string text_of(const std::vector<rec> &recs)
{
    std::string out;
    for (const rec &r : recs)
        out += r.line + "\n";
    return out;
}

// Hits, files and bytes of each day and hour of a month.
struct figures {
    long long hits[2][31] = {}, files[2][31] = {};
    double bytes[2][31] = {};
    void add(int day, int hour, const rec &r)
    {
        const int at[2] = {day - 1, hour};
        for (int k = 0; k < 2; k++) {
            hits[k][at[k]]++;
            files[k][at[k]] += r.file;
            bytes[k][at[k]] += r.bytes;
        }
    }
};
using by_month = std::map<int, figures>;  // year * 100 + month

by_month sorted_figures(const std::vector<rec> &recs)
{
    by_month m;
    for (const rec &r : recs)
        m[r.year * 100 + r.month].add(r.day, r.hour, r);
    return m;
}

// The records as they come: each under its own day and hour, but a record
// of an earlier month than the newest one so far, which is at most an hour
// older than that one at the newest one's day and hour (moved), and further
// back nowhere (left out).
by_month expected_figures(const std::vector<rec> &recs, int *moved, int *left_out)
{
    by_month m;
    *moved = *left_out = 0;
    const rec *newest = nullptr;
    for (const rec &r : recs) {
        if (newest == nullptr || r.t >= newest->t)
            newest = &r;
        bool same_month = r.year == newest->year && r.month == newest->month;
        if (same_month) {
            m[r.year * 100 + r.month].add(r.day, r.hour, r);
        } else if (newest->t - r.t <= 3600) {
            m[newest->year * 100 + newest->month].add(newest->day, newest->hour, r);
            ++*moved;
        } else {
            ++*left_out;
        }
    }
    return m;
}

// The numbers in bold of each row of the page's table headed title.
std::vector<std::vector<long long>> table_rows(const std::string &page, const std::string &title)
{
    std::vector<std::vector<long long>> rows;
    size_t at = page.find(title);
    size_t end = page.find("</TABLE>", at);
    const std::string row_start = "<TR><TD ALIGN=center>";
    for (at = page.find(row_start, at); at < end; at = page.find(row_start, at + 1)) {
        size_t row_end = page.find("</TR>", at);
        std::vector<long long> row;
        for (size_t b = page.find("<B>", at); b < row_end; b = page.find("<B>", b + 1))
            row.push_back(atoll(page.c_str() + b + 3));
        rows.push_back(row);
    }
    return rows;
}

std::string kbytes(double bytes)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.0f", bytes / 1024);
    return buf;
}

// The daily and hourly tables of the month's page hold the figures.
void expect_page_holds(const run_result &r, int yymm, const figures &want)
{
    int year = yymm / 100, month = yymm % 100;
    char name[64], title[64];
    snprintf(name, sizeof name, "usage_%02d%02d.html", month, year % 100);
    SCOPED_TRACE(name);
    ASSERT_EQ(r.files.count(name), 1u);
    const std::string &page = r.files.at(name);
    static const char *const long_months[12] = {"January", "February", "March", "April",
                                                "May", "June", "July", "August",
                                                "September", "October", "November", "December"};
    snprintf(title, sizeof title, "Daily Statistics for %s %d", long_months[month - 1], year);
    for (const auto &row : table_rows(page, title)) {
        ASSERT_EQ(row.size(), 5u);  // day, hits, files, sites, kilobytes
        int d = (int)row[0] - 1;
        SCOPED_TRACE("day " + std::to_string(d + 1));
        EXPECT_EQ(row[1], want.hits[0][d]);
        EXPECT_EQ(row[2], want.files[0][d]);
        EXPECT_EQ(std::to_string(row[4]), kbytes(want.bytes[0][d]));
    }
    snprintf(title, sizeof title, "Hourly Statistics for %s %d", long_months[month - 1], year);
    std::vector<std::vector<long long>> hours = table_rows(page, title);
    ASSERT_EQ(hours.size(), 24u);
    for (const auto &row : hours) {
        ASSERT_EQ(row.size(), 7u);  // hour, then average and total of hits, files, kilobytes
        int h = (int)row[0];
        SCOPED_TRACE("hour " + std::to_string(h));
        EXPECT_EQ(row[2], want.hits[1][h]);
        EXPECT_EQ(row[4], want.files[1][h]);
        EXPECT_EQ(std::to_string(row[6]), kbytes(want.bytes[1][h]));
    }
}

// The state file's day and hour lines (4 to 34, 35 to 58) hold the current
// month's figures to the byte.
void expect_state_holds(const run_result &r, const figures &want)
{
    std::vector<std::string> lines = lines_of(r.files.at("statmill.current"));
    ASSERT_GT(lines.size(), 58u);
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < (k == 0 ? 31 : 24); i++) {
            char line[128];
            snprintf(line, sizeof line, k == 0 ? "%lld %lld %.0f %%s" : "%lld %lld %.0f",
                     want.hits[k][i], want.files[k][i], want.bytes[k][i]);
            std::string got = lines[(size_t)(k == 0 ? 3 + i : 34 + i)];
            if (k == 0)  // the day's distinct sites follow; they are not compared
                got = got.substr(0, got.rfind(' ')) + " %s";
            EXPECT_EQ(got, line) << (k == 0 ? "day " : "hour ") << i + (k == 0);
        }
    }
}

// The records put out of order: each logged up to delay seconds after its
// stamp (drawn with a fixed seed), and far lines of them moved to places
// drawn anywhere after their own (a request that took very long, or a clock
// that was late).
std::vector<rec> out_of_order(std::vector<rec> recs, int delay, int far, unsigned seed)
{
    std::mt19937 draw(seed);
    std::vector<std::pair<long long, size_t>> logged;
    for (size_t i = 0; i < recs.size(); i++)
        logged.push_back({recs[i].t + (long long)(draw() % (unsigned)(delay + 1)), i});
    std::stable_sort(logged.begin(), logged.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<rec> out;
    for (const auto &l : logged)
        out.push_back(recs[l.second]);
    for (int k = 0; k < far; k++) {
        size_t from = draw() % out.size();
        size_t to = from + draw() % (out.size() - from);
        rec r = out[from];
        out.erase(out.begin() + (long)from);
        out.insert(out.begin() + (long)to, r);
    }
    return out;
}

// The lines of 17 to 20 May moved to 30 May to 2 June: the log crosses a
// month's end.
std::vector<rec> across_months(const std::vector<rec> &recs)
{
    static const struct { const char *from, *to; } moves[] = {
        {"[17/May/2015", "[30/May/2015"}, {"[18/May/2015", "[31/May/2015"},
        {"[19/May/2015", "[01/Jun/2015"}, {"[20/May/2015", "[02/Jun/2015"},
    };
    std::vector<rec> out;
    for (const rec &r : recs) {
        std::string l = r.line;
        for (const auto &m : moves) {
            size_t at = l.find(m.from);
            if (at != std::string::npos)
                l.replace(at, 12, m.to);
        }
        out.push_back(parse(l));
    }
    return out;
}

run_result run_log(const std::string &dir, const std::vector<rec> &recs)
{
    run_options opt;
    opt.files["access.log"] = text_of(recs);
    return run_en(dir, {"-p", "-Q", "-n", "h", "access.log"}, opt);
}

// A run over the records gives the figures of every month: those of the
// same records sorted by time, or, across a month's end, the expected ones;
// and it says once how many were left out.
void expect_figures(const std::vector<rec> &recs, bool same_as_sorted)
{
    temp_dir t;
    run_result r = run_log(t.path + "/work", recs);
    ASSERT_EQ(r.status, 0) << r.err;
    int moved, left_out;
    by_month expected = expected_figures(recs, &moved, &left_out);
    by_month want = same_as_sorted ? sorted_figures(recs) : expected;
    if (same_as_sorted)
        ASSERT_EQ(moved + left_out, 0);
    else
        EXPECT_GT(moved + left_out, 0) << "no record of May came after June's";
    for (const auto &m : want)
        expect_page_holds(r, m.first, m.second);
    expect_state_holds(r, want.rbegin()->second);
    if (left_out == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        std::string said = "Warning: Records of an earlier month left out: " +
                           std::to_string(left_out) + ", the first in access.log, line ";
        EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
}

}  // namespace

TEST(RunTimeOrder, EveryDayAndHourHoldsItsOwnRecords)
{
    std::vector<rec> sample = records_of(read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log"));
    ASSERT_EQ(sample.size(), 1000u);
    std::vector<rec> sorted = sample;
    std::stable_sort(sorted.begin(), sorted.end(), [](const rec &a, const rec &b) { return a.t < b.t; });
    const struct { const char *what; std::vector<rec> recs; } cases[] = {
        {"the real log as it came", sample},
        {"sorted by time", sorted},
        {"logged up to a minute late", out_of_order(sorted, 60, 0, 1)},
        {"up to three hours late", out_of_order(sorted, 3 * 3600, 0, 2)},
        {"up to 27 hours late, five lines far away", out_of_order(sorted, 27 * 3600, 5, 3)},
        {"reversed", std::vector<rec>(sorted.rbegin(), sorted.rend())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expect_figures(c.recs, true);
    }
    expect_figures(across_months(sorted), true);
    // Across a month's end some records of May come after the first of June.
    const struct { const char *what; std::vector<rec> recs; } ends[] = {
        {"across a month's end, up to two hours late", out_of_order(across_months(sorted), 7200, 0, 4)},
        {"across a month's end, up to a day late, lines far away",
         out_of_order(across_months(sorted), 86400, 5, 5)},
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(c.what);
        expect_figures(c.recs, false);
    }
}

TEST(RunTimeOrder, WholeRealLogPutOutOfOrder)
{
    std::string path = std::string(SHARED_DATA_DIR) + "/apache_access_2015.log";
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        GTEST_SKIP() << "no " << path;
    std::vector<rec> real = records_of(read_file(path));
    ASSERT_EQ(real.size(), 10000u);
    expect_figures(real, true);
    expect_figures(out_of_order(real, 27 * 3600, 20, 6), true);
    expect_figures(out_of_order(across_months(real), 7200, 20, 7), false);
}

namespace {

// A line of host at date ("dd/Mmm/yyyy:hh:mm:ss"), 1000 bytes.
std::string at(const std::string &host, const std::string &date)
{
    return host + " - - [" + date + " +0000] \"GET /p HTTP/1.1\" 200 1000 \"-\" \"a\"\n";
}

// n lines from the minute given on, one a minute, each of its own host.
std::string minutes(const char *prefix, int day, const char *month, int year, int hour, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) {
        char date[40];
        int m = hour * 60 + i;
        snprintf(date, sizeof date, "%02d/%s/%d:%02d:%02d:00", day + m / 1440, month, year,
                 m / 60 % 24, m % 60);
        out += at(prefix + std::to_string(i), date);
    }
    return out;
}

}  // namespace

TEST(RunTimeOrder, NoRecordBeginsAMonthAgain)
{
    std::string alternating;
    for (int i = 0; i < 10000; i++) {
        char may[32], june[32];
        snprintf(may, sizeof may, "%02d/May/2015:%02d:00:00", 1 + i % 28, i % 24);
        snprintf(june, sizeof june, "%02d/Jun/2015:%02d:00:00", 1 + i % 28, i % 24);
        alternating += at("m" + std::to_string(i % 50), may) + at("j" + std::to_string(i % 50), june);
    }
    const struct {
        const char *what;
        std::string log;
        const char *history;    // statmill.hist
        const char *left_out;   // the message's count and where the first was; null: none
        const char *reports;    // the months whose reports were written, in order
    } cases[] = {
        {"a request of 31 May logged among the lines of 1 June",
         minutes("may", 31, "May", 2015, 20, 30) + minutes("jun", 1, "Jun", 2015, 2, 20) +
             at("late", "31/May/2015:23:30:00") + minutes("more", 1, "Jun", 2015, 3, 10),
         "5 2015 30 30 30 29 31 31\n6 2015 30 30 30 29 1 1\n", "1, the first in access.log, line 51 (the month being counted: June 2015)\n",
         "May June "},
        {"a line of 1970 in June", minutes("a", 10, "Jun", 2015, 8, 10) +
             at("x", "01/Jan/1970:00:00:00") + minutes("b", 12, "Jun", 2015, 8, 10),
         "6 2015 20 20 20 20 10 12\n", "1, the first in access.log, line 11 (the month being counted: June 2015)\n", "June "},
        {"the same month of the next year", minutes("a", 20, "May", 2015, 8, 10) +
             minutes("b", 2, "May", 2016, 8, 5) + at("late", "21/May/2015:08:00:00"),
         "5 2016 5 5 5 5 2 2\n", "1, the first in access.log, line 16 (the month being counted: May 2016)\n", "May May "},
        {"20,000 lines between May and June", alternating, "5 2015 1 1 1 1 1 1\n6 2015 10000 10000 50 9766 1 28\n",
         "9999, the first in access.log, line 3 (the month being counted: June 2015)\n", "May June "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir t;
        run_options opt;
        opt.files["access.log"] = c.log;
        opt.alarm_seconds = 60;  // a run that closes a month for every line is killed
        run_result r = run_en(t.path + "/work", {"-n", "h", "access.log"}, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.files["statmill.hist"], c.history);
        std::string said = "Warning: Records of an earlier month left out: ";
        EXPECT_EQ(r.err, c.left_out == nullptr ? "" : said + c.left_out);
        std::string reports;
        for (const std::string &l : lines_of(r.out))
            if (l.rfind("Generating report for ", 0) == 0)
                reports += l.substr(22, l.find(' ', 22) - 22) + " ";
        EXPECT_EQ(reports, c.reports);
    }
}

TEST(RunTimeOrder, LateRecordCountsAmongTheCurrentDaysSites)
{
    // 18 May keeps its five sites; the record of 18 May logged 27 hours
    // late counts under day 18's hits and among day 19's sites.
    run_options opt;
    opt.files["access.log"] = minutes("a", 18, "May", 2015, 8, 5) +
                              minutes("b", 19, "May", 2015, 11, 3) + at("late", "18/May/2015:08:00:00");
    temp_dir t;
    run_result r = run_en(t.path + "/work", {"-Q", "-n", "h", "access.log"}, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<long long>> days =
        table_rows(r.files["usage_0515.html"], "Daily Statistics for May 2015");
    ASSERT_EQ(days.size(), 19u);  // days 1 to 19
    EXPECT_EQ(days[17], (std::vector<long long>{18, 6, 6, 5, 6}));  // day, hits, files, sites, KB
    EXPECT_EQ(days[18], (std::vector<long long>{19, 3, 3, 4, 3}));
}
