// tests/input/formats_test.cpp -- every log format read into the record:
// a small fixture of each, written from the format's own documentation, line
// by line against the fields it must give; the choice of "auto"; the example
// lines; the look at a log's first lines; fields cut to their storage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/say.h"
#include "base/settings.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "record/steps.h"
#include "support/run_program.h"

namespace {

// One expected record, compared with the parsed globals as they stand. The texts carry their
// delimiters, the date its bracket and the request and referrer their quotes, because the record
// stores them that way whatever the log itself writes.
struct want {
    const char *host, *date, *url;
    int code;
    uint64_t size;
    const char *refer, *agent, *vhost;  // agent: the field whole, quotes included
};

// The layout in force for the lines of the log being read.
int layout_in_force;

// Parses the line (with its line feed) as the record loop does; the layout
// is the one in force for it. 1 for a record, 0 for a line that is none, -1
// for a directive.
int parse_as_loop(const std::string &line)
{
    // The layout has to be settled before the parse, and format_line_layout gets the address of
    // layout_in_force so that a directive line can change it for the lines after it. A directive
    // returns here, so buffer and log_rec still hold the line before.
    if (format_has_layouts()) {
        line_layout = format_line_layout(&layout_in_force, line.data(), line.size());
        if (line_layout == LAYOUT_DIRECTIVE)
            return -1;
    }
    // The copy has no bound of its own: the line and its terminator must fit in buffer. The
    // terminator has to be written because the length passed to memcpy leaves it out.
    memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    buffer_len = line.size();
    // tmp_buf points into the caller's string and is valid only as long as that string lives.
    // buffer holds a copy, which is what expect_record reads the whole agent from after the call.
    tmp_buf = line.data();
    tmp_buf_len = line.size();
    return parse_line();
}

// Cuts the text behind each line feed and keeps the line feed on its line, as parse_as_loop
// expects it. A last line without one still counts: "a\nb" gives "a\n" and "b", and an empty text
// gives no lines.
std::vector<std::string> lines_of_file(const std::string &text)
{
    std::vector<std::string> v;
    for (size_t at = 0; at < text.size();) {
        size_t lf = text.find('\n', at);
        // The missing line feed needs its own case: npos + 1 wraps to 0, which would send the walk
        // back to the start of the text and never end it.
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        v.push_back(text.substr(at, end - at));
        at = end;
    }
    return v;
}

// Checks the globals the last parse filled, so it has to run before the next line is parsed.
void expect_record(const want &w)
{
    EXPECT_STREQ(log_rec.hostname, w.host);
    EXPECT_STREQ(log_rec.datetime, w.date);
    EXPECT_STREQ(log_rec.url, w.url);
    EXPECT_EQ(log_rec.resp_code, w.code);
    EXPECT_EQ(log_rec.xfer_size, w.size);
    EXPECT_STREQ(log_rec.refer, w.refer);
    std::string agent = w.agent;
    // The table gives the agent whole, while log_rec keeps at most AGENT_SIZE - 1 characters of
    // it. The expected text is cut the same way before comparing, so a long agent needs no second
    // entry in the table.
    EXPECT_EQ(std::string(log_rec.agent), agent.substr(0, AGENT_SIZE - 1));
    // The uncut agent is found in buffer by offset and length, not through log_rec. This shows
    // that cutting the stored copy loses nothing for code that needs the whole field.
    EXPECT_EQ(std::string(buffer + log_len.agent_at, log_len.agent_whole), agent);
    EXPECT_STREQ(log_vhost, w.vhost);
    // The lengths handed on must be those of the stored, already cut strings; code that trusts
    // them instead of calling strlen would otherwise read past the text or stop short of its end.
    EXPECT_EQ(log_len.hostname, strlen(log_rec.hostname));
    EXPECT_EQ(log_len.url, strlen(log_rec.url));
    EXPECT_EQ(log_len.refer, strlen(log_rec.refer));
}

// The quotes belong to the strings because the agent field is stored with them. With them this one
// has 72 characters.
const char *const firefox =
    "\"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0\"";
const char *const chrome118 = "\"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                              "(KHTML, like Gecko) Chrome/118.0.0.0 Safari/537.36\"";
const char *const chrome78 = "\"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                             "(KHTML, like Gecko) Chrome/78.0.3904.108 Safari/537.36\"";

// A format of Apache's own directives that differs from the presets: a quoted X-Forwarded-For
// stands between host and identity, and %D follows the agent. The parser therefore has to find the
// fields by the format and not by their usual places.
const char *const apache_format =
    "%h \"%{X-Forwarded-For}i\" %l %u %t \"%r\" %>s %b \"%{Referer}i\" \"%{User-Agent}i\" %D";
// nginx's own example of log_format ("compression"), as its configuration has it.
const char *const nginx_format =
    "'$remote_addr - $remote_user [$time_local] '\n"
    "'\"$request\" $status $bytes_sent '\n"
    "'\"$http_referer\" \"$http_user_agent\" \"$gzip_ratio\"'";

// A log under formats/, the setting that reads it and its records in file order. Directive lines
// get no row. A null auto_name marks a format written out by hand, which the test of "auto" passes
// over.
struct fixture_case {
    const char *file, *setting, *auto_name;
    std::vector<want> rows;
};

// The table is built on the first call and shared by the tests through the reference, so it must
// stay unchanged.
const std::vector<fixture_case> &fixture_cases()
{
    // The rows show what the formats are brought to: times in the bracketed form with an offset, a
    // method and path joined into one quoted request, "-" in quotes for a referrer not given, and
    // 0 for a size not given. The first W3C row has no protocol, so its request ends after the
    // path; the last one, read under other fields, has protocol, size and host.
    static const std::vector<fixture_case> cases = {
        {"vhost_combined.log", "vhost_combined", "vhost_combined",
         {{"203.0.113.9", "[10/Oct/2023:13:55:36 +0200]", "\"GET /index.html HTTP/1.1\"", 200,
           2326, "\"https://www.example.com/start.html\"", firefox, "www.example.com"},
          {"198.51.100.23", "[10/Oct/2023:13:56:02 +0200]", "\"GET /feed/ HTTP/1.1\"", 304, 0,
           "\"-\"", "\"Feedly/1.0 (+http://www.feedly.com/fetcher.html; 16 subscribers)\"",
           "blog.example.org"},
          {"2001:db8::17", "[10/Oct/2023:13:57:40 +0200]",
           "\"POST /login?next=%2Faccount HTTP/2.0\"", 302, 412,
           "\"https://www.example.com/login\"",
           "\"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
           "Chrome/120.0.0.0 Safari/537.36\"",
           "www.example.com"}}},
        {"w3c.log", "w3c", "w3c",
         {{"203.0.113.9", "[10/Oct/2023:11:55:36 +0000]", "\"GET /default.htm\"", 200, 0, "\"-\"",
           chrome118, ""},
          {"203.0.113.9", "[10/Oct/2023:11:55:37 +0000]", "\"GET /images/logo.png\"", 200, 0,
           "\"http://www.example.com/default.htm\"", chrome118, ""},
          // IIS writes a blank as "+", so the agent's own "+" comes back as a blank.
          {"198.51.100.23", "[10/Oct/2023:11:56:10 +0000]", "\"GET /search.aspx?q=logs&page=2\"",
           404, 0, "\"-\"", "\"Mozilla/5.0 (compatible; bingbot/2.0;  http://www.bing.com/bingbot.htm)\"",
           ""},
          // after a #Fields: line of other fields
          {"203.0.113.77", "[10/Oct/2023:12:01:00 +0000]", "\"GET /about.html HTTP/1.1\"", 200,
           5120, "\"-\"", firefox, "www.example.com"}}},
        {"caddy.log", "caddy", "caddy",
         {{"127.0.0.1", "[09/Mar/2022:21:30:01 +0000]", "\"GET / HTTP/2.0\"", 200, 10900, "\"-\"",
           "\"curl/7.82.0\"", "localhost"},
          // client_ip, the client behind a trusted proxy, over remote_ip
          {"198.51.100.23", "[09/Mar/2022:21:30:05 +0000]",
           "\"GET /search?q=caddy&page=2 HTTP/1.1\"", 200, 5120, "\"https://example.com/\"",
           firefox, "example.com"},
          {"2001:db8::7", "[09/Mar/2022:21:30:10 +0000]", "\"GET /missing.png HTTP/2.0\"", 404, 0,
           "\"-\"", "\"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)\"",
           "example.com"}}},
        {"elb.log", "elb", "elb",
         {{"192.168.131.39", "[02/Jul/2018:22:23:00 +0000]", "\"GET / HTTP/1.1\"", 200, 366,
           "\"-\"", "\"curl/7.46.0\"", ""},
          {"192.168.131.39", "[02/Jul/2018:22:23:00 +0000]", "\"GET / HTTP/1.1\"", 200, 57,
           "\"-\"", "\"curl/7.46.0\"", ""},
          {"10.0.1.252", "[02/Jul/2018:22:23:00 +0000]", "\"GET / HTTP/2.0\"", 200, 257, "\"-\"",
           "\"curl/7.46.0\"", ""},
          {"203.0.113.9", "[02/Jul/2018:22:24:12 +0000]", "\"POST /api/orders?id=7 HTTP/1.1\"",
           502, 272, "\"-\"",
           "\"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
           "Gecko) Version/17.1 Safari/605.1.15\"",
           ""}}},
        {"cloudfront.log", "cloudfront", "cloudfront",
         {{"192.0.2.100", "[04/Dec/2019:21:02:31 +0000]", "\"GET /index.html HTTP/2.0\"", 200,
           392, "\"-\"", chrome78, "d111111abcdef8.cloudfront.net"},
          {"192.0.2.100", "[04/Dec/2019:21:02:31 +0000]", "\"GET /index.html HTTP/2.0\"", 200,
           392, "\"-\"", chrome78, "d111111abcdef8.cloudfront.net"},
          {"192.0.2.200", "[13/Dec/2019:22:36:27 +0000]", "\"GET /favicon.ico HTTP/1.1\"", 502,
           900, "\"http://www.example.com/\"", chrome78, "www.example.com"}}},
        {"apache.log", apache_format, nullptr,
         // the first address of X-Forwarded-For, when given, is the client
         {{"203.0.113.9", "[10/Oct/2023:13:55:36 +0200]", "\"GET /index.html HTTP/1.1\"", 200,
           2326, "\"https://www.example.com/start.html\"", firefox, ""},
          {"10.0.0.2", "[10/Oct/2023:13:55:40 +0200]", "\"GET /robots.txt HTTP/1.1\"", 404, 196,
           "\"-\"", "\"Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)\"",
           ""},
          {"198.51.100.23", "[10/Oct/2023:13:56:01 +0200]", "\"GET /docs/?page=2 HTTP/1.1\"", 200,
           0, "\"https://www.example.com/docs/\"", "\"Mozilla/5.0 (compatible; \\'quoted\\' agent)\"",
           ""}}},
        {"nginx.log", nginx_format, nullptr,
         {{"203.0.113.9", "[10/Oct/2023:13:55:36 +0200]", "\"GET /index.html HTTP/1.1\"", 200,
           2326, "\"https://www.example.com/start.html\"", firefox, ""},
          {"198.51.100.23", "[10/Oct/2023:13:55:37 +0200]", "\"GET /download/big.iso HTTP/1.1\"",
           499, 0, "\"-\"", "\"curl/8.4.0\"", ""},
          {"2001:db8::42", "[10/Oct/2023:13:56:20 +0200]",
           "\"GET /api/v1/items?sort=asc HTTP/2.0\"", 429, 162, "\"https://app.example.com/\"",
           "\"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, "
           "like Gecko) Version/17.1 Mobile/15E148 Safari/604.1\"",
           ""}}},
    };
    return cases;
}

// The format and the settings are globals, so every test here starts from the defaults and hands
// the automatic choice back at its end. Without that, the outcome of a test would depend on the
// one run before it.
class LogFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        // Has to follow reset_settings, which puts verbose back to its default and with it the
        // warnings about cut fields. Long agents and other cut fields in the fixtures are no
        // concern of most tests here.
        verbose = 0;
    }
    // A null setting means "auto", so no format chosen by a test outlives it.
    void TearDown() override { set_log_format(nullptr); }
};

TEST_F(LogFormat, EachFixtureLineGivesItsRecord)
{
    for (const fixture_case &c : fixture_cases()) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(set_log_format(c.setting), 0);
        // Starts the layout afresh for this log. Otherwise a layout left by the directives of the
        // log before would be applied to the first lines of this one.
        format_log_start(&layout_in_force, nullptr, 0, 0);
        std::string text = fixture(std::string("formats/") + c.file);
        size_t row = 0;
        for (const std::string &line : lines_of_file(text)) {
            int got = parse_as_loop(line);
            // Directives give no record and use up no row; a line that is neither directive nor
            // record fails the assertion below.
            if (got < 0)
                continue;
            SCOPED_TRACE(line);
            ASSERT_EQ(got, PARSE_RECORD);
            // Guards the index in the next line: a log with more records than rows stops the test
            // here instead of reading past the vector.
            ASSERT_LT(row, c.rows.size());
            expect_record(c.rows[row++]);
        }
        // Catches the opposite case, a log that gave fewer records than the table has rows.
        EXPECT_EQ(row, c.rows.size());
    }
}

TEST_F(LogFormat, AutoChoosesThePresetOfTheFirstLines)
{
    for (const fixture_case &c : fixture_cases()) {
        // These formats are no presets, so there is no name that "auto" could come to.
        if (c.auto_name == nullptr)
            continue;
        SCOPED_TRACE(c.file);
        std::string text = fixture(std::string("formats/") + c.file);
        choose_log_format(text.data(), text.size());
        EXPECT_STREQ(log_format_name(), c.auto_name);
    }
    // The small cases of the choice: a line without referrer and agent gives "clf", and text that
    // fits nothing falls back to "combined". In "h:1 - - [" the name and port are followed
    // directly by the two dashes, with no client address between them, so the line is not taken
    // for vhost_combined.
    static const struct {
        const char *name, *text, *chosen;
    } others[] = {
        {"combined", "203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" 200 5 \"-\" \"a\"\n", "combined"},
        {"common", "203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" 200 5\n", "clf"},
        {"a name:port that is no virtual host's line", "h:1 - - [10/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" 200 5 \"-\" \"a\"\n", "combined"},
        {"nothing that fits", "not a log\n", "combined"},
        {"empty", "", "combined"},
    };
    for (const auto &o : others) {
        SCOPED_TRACE(o.name);
        choose_log_format(o.text, strlen(o.text));
        EXPECT_STREQ(log_format_name(), o.chosen);
        // Of the formats chosen here, only "clf" and "combined" may set format_native; the flag
        // has to be cleared again when another preset is chosen after one of them.
        EXPECT_EQ(format_native, strcmp(o.chosen, "clf") == 0 || strcmp(o.chosen, "combined") == 0);
    }
}

// The time the reader takes from a line, to put the lines of several logs
// in time order, is the time its record is counted at: for every line of
// the fixtures and the example of every format (ISO 8601 with a zone, and
// seconds since 1970, among them); none for a directive or a line that is
// no record.
TEST_F(LogFormat, TimeOfALineIsThatOfItsRecord)
{
    struct sample {
        const char *setting;
        std::string text;
    };
    std::vector<sample> samples;
    for (const fixture_case &c : fixture_cases())
        samples.push_back({c.setting, fixture(std::string("formats/") + c.file)});
    const char *const settings[] = {
        "clf", "combined", "vhost_combined", "w3c", "caddy", "elb", "cloudfront",
        "$time_iso8601 $remote_addr $host \"$request\" $status $body_bytes_sent",
        "$msec $remote_addr \"$request_method $request_uri $server_protocol\" $status"};
    for (const char *setting : settings) {
        ASSERT_EQ(set_log_format(setting), 0);
        // The second line is no record in any of these formats, so the branch that expects no time
        // is run for each setting as well.
        samples.push_back({setting, std::string(log_format_example()) + "\nnot a record\n"});
    }
    // An ISO 8601 time with a fraction and a zone other than UTC, as Caddy can be set to write it;
    // the ts of the other Caddy samples need not cover that.
    samples.push_back({"caddy", "{\"level\":\"info\",\"ts\":\"2022-03-09T21:30:01.5-05:00\","
                                "\"request\":{\"remote_ip\":\"127.0.0.1\",\"method\":\"GET\","
                                "\"uri\":\"/\"},\"status\":200,\"size\":1}\n"});
    for (const sample &smp : samples) {
        SCOPED_TRACE(smp.setting);
        ASSERT_EQ(set_log_format(smp.setting), 0);
        format_log_start(&layout_in_force, nullptr, 0, 0);
        for (const std::string &line : lines_of_file(smp.text)) {
            SCOPED_TRACE(line);
            // Copied before the parse, because parse_as_loop may change layout_in_force when the
            // line is a directive. line_time has to see the layout that held when the line was
            // reached.
            int layout = layout_in_force;
            int64_t t = -1;
            int timed = line_time(line.data(), line.size(), layout, &t);
            rec_time r;
            // The order matters: log_rec holds this line's date only if the line was a record, so
            // read_date must not run on what an earlier line left.
            if (parse_as_loop(line) == PARSE_RECORD &&
                read_date(log_rec.datetime, log_len.datetime, &r)) {
                // Counts the year from March, so that a leap day falls at its end; January and
                // February belong to the year before. For 10 October 2023, y is 2023 and m is 7.
                int64_t y = r.month <= 2 ? r.year - 1 : r.year, m = r.month <= 2 ? r.month + 9 : r.month - 3;
                // Days since 1 March of year 0. (153 * m + 2) / 5 gives the days before month m:
                // for m = 7 that is 1073 / 5 = 214, March to September. 10 October 2023 comes to
                // 738885 + 214 + 9 = 739108.
                int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + r.day - 1;
                ASSERT_EQ(timed, 1);
                // line_time counts seconds from that same day, not from 1970. 13:55:36 adds 50136
                // seconds to the days. The test applies no zone itself; it takes the clock time as
                // read_date gives it.
                EXPECT_EQ(t, ((days * 24 + r.hour) * 60 + r.min) * 60 + r.sec);
            } else {
                EXPECT_EQ(timed, 0);
            }
        }
    }
}

// The example a refusal shows is a line of the format: it reads as a record.
TEST_F(LogFormat, ExampleLinesAreRecordsOfTheirFormat)
{
    const char *const settings[] = {"clf", "combined", "vhost_combined", "w3c", "caddy", "elb",
                                 "cloudfront", apache_format, nginx_format,
                                 "$msec $remote_addr \"$request_method $request_uri $server_protocol\" $status"};
    for (const char *setting : settings) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(set_log_format(setting), 0);
        format_log_start(&layout_in_force, nullptr, 0, 0);
        std::string line = std::string(log_format_example()) + "\n";
        // Left unset on purpose of the check: they are read only after probe_log_lines has
        // returned 0, and here it must return 1.
        const char *failed;
        size_t failed_len;
        uint64_t number;
        EXPECT_EQ(probe_log_lines(line.data(), line.size(), &failed, &failed_len, &number), 1);
        // The probe and the parser must agree: a line the probe lets through has to be one the
        // record loop can read.
        EXPECT_EQ(parse_as_loop(line), PARSE_RECORD);
        EXPECT_EQ(log_rec.resp_code, 200);
    }
}

TEST_F(LogFormat, SettingsThatNameNoFormat)
{
    // A name must match to the last character, so "w3c " with its blank is refused. The two
    // written-out formats lack a time; "$time_iso8601 $status", which LongFieldsAreCut uses, is
    // accepted without a host.
    const char *const bad[] = {"combined2", "", "w3c ", "%h %l %u", "$remote_addr $status"};
    for (const char *setting : bad) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(set_log_format(setting), 1);
    }
    // A null setting and the word "auto" are both accepted, and format_native is 1 while the
    // choice is still open.
    EXPECT_EQ(set_log_format(nullptr), 0);
    EXPECT_EQ(log_format, FMT_AUTO);
    EXPECT_EQ(set_log_format("auto"), 0);
    EXPECT_EQ(format_native, 1);
}

TEST_F(LogFormat, ProbeFindsTheFirstLineThatFails)
{
    ASSERT_EQ(set_log_format("w3c"), 0);
    // Two directives, then a line of another format, then a second bad line. The probe has to
    // report the third line: directives are no failures, and the later bad line must not replace
    // the first.
    std::string log = "#Version: 1.0\n#Fields: date time c-ip cs-method cs-uri-stem sc-status\n" +
                      std::string("203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" 200 5\n") +
                      "second\n";
    const char *failed;
    size_t failed_len;
    uint64_t number;
    ASSERT_EQ(probe_log_lines(log.data(), log.size(), &failed, &failed_len, &number), 0);
    // The reported text is given by pointer and length and leaves out the line feed.
    EXPECT_EQ(std::string(failed, failed_len),
              "203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET / HTTP/1.1\" 200 5");
    // The number counts from 1 and includes the directive lines, so it matches what an editor
    // shows.
    EXPECT_EQ(number, 3u);
    // A record among the first lines, after lines that are none: the log is read.
    log += "2023-10-10 11:55:36 203.0.113.9 GET / 200\n";
    EXPECT_EQ(probe_log_lines(log.data(), log.size(), &failed, &failed_len, &number), 1);
    // Beyond the first lines a record comes too late; a log without a whole line is read.
    std::string late;
    // Uses up exactly the lines the probe looks at, so the record behind them is the first one out
    // of its reach.
    for (int i = 0; i < FORMAT_PROBE_LINES; i++)
        late += "x\n";
    late += "2023-10-10 11:55:36 203.0.113.9 GET / 200\n";
    EXPECT_EQ(probe_log_lines(late.data(), late.size(), &failed, &failed_len, &number), 0);
    EXPECT_EQ(probe_log_lines("x", 1, &failed, &failed_len, &number), 1);
}

// Outside text never overruns a field: each is cut to its storage, with the
// warning parse_record gives (none for the agent), the agent whole kept.
TEST_F(LogFormat, LongFieldsAreCut)
{
    // SetUp silenced the warnings; this test compares their text, so they are turned on again.
    verbose = 2;
    // Clears the counts of earlier warnings, since after ten of a kind further ones are no longer
    // written. say_log and say_line supply the "(caddy.log:7)" at the end of each message.
    say_record_reset();
    say_log = "caddy.log";
    say_line = 7;
    const std::string host(300, 'h'), agent(2000, 'a'), ref(1200, 'r');
    ASSERT_EQ(set_log_format("caddy"), 0);
    std::string json = "{\"ts\":1646861401,\"request\":{\"remote_ip\":\"" + host +
                       "\",\"method\":\"GET\",\"uri\":\"/" + std::string(200, 'u') +
                       "\",\"headers\":{\"User-Agent\":[\"" + agent + "\"],\"Referer\":[\"" + ref +
                       "\"]}},\"status\":200,\"size\":5}\n";
    testing::internal::CaptureStderr();
    ASSERT_EQ(parse_as_loop(json), PARSE_RECORD);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(strlen(log_rec.hostname), HOSTNAME_SIZE - 1u);
    EXPECT_EQ(strlen(log_rec.url), URL_SIZE - 1u);
    EXPECT_EQ(strlen(log_rec.refer), REFER_SIZE - 1u);
    EXPECT_EQ(strlen(log_rec.agent), AGENT_SIZE - 1u);
    // The JSON value has no quotes around it in the field's sense; the parser adds them, hence
    // 2000 + 2.
    EXPECT_EQ(log_len.agent_whole, agent.size() + 2);
    // The warnings come in the order of the record's fields, not of the JSON, and the cut agent
    // adds none.
    EXPECT_EQ(err, "Warning: Truncating oversized hostname (caddy.log:7)\n"
                   "Warning: Truncating oversized request field (caddy.log:7)\n"
                   "Warning: Truncating oversized referrer field (caddy.log:7)\n");
    say_record_reset();
    // A time that cannot be read is kept for the bad-date message, cut to its field.
    ASSERT_EQ(set_log_format("$time_iso8601 $status"), 0);
    // Month 13 and hour 99 do not make the line a non-record: the unreadable text is kept behind a
    // bracket, and the forty digits push it past its storage.
    ASSERT_EQ(parse_as_loop("2023-13-45T99:00:00Z" + std::string(40, '9') + " 200\n"), PARSE_RECORD);
    EXPECT_EQ(strlen(log_rec.datetime), DATETIME_SIZE - 1u);
    EXPECT_EQ(log_rec.datetime[0], '[');
}

}  // namespace
