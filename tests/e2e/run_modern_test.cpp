// tests/e2e/run_modern_test.cpp -- whole runs with the JSON copy (-J,
// JsonOutput) and the modern pages (ReportStyle modern).
//
// Every JSON file a test here writes is checked against doc/report.schema.json
// with python3-jsonschema, and the classic pages written beside it are read
// back figure by figure against it (tests/support/json_vs_page.py): on the
// bundled sample log, on the two months of runs/month.log with its groups,
// and on the real log of ../shared/data when it is there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "e2e/run_support.h"

using namespace run_e2e;

namespace {

const std::string python = "/usr/bin/python3";  // Debian's, with python3-jsonschema
const std::string support = std::string(SOURCE_DIR) + "/tests/support";
const std::string schema = std::string(SOURCE_DIR) + "/doc/report.schema.json";
const std::string sample_log = std::string(SOURCE_DIR) + "/samples/access_sample.log";
const std::string tables_conf = std::string(SOURCE_DIR) + "/samples/tables.conf";
const std::string real_log = std::string(SHARED_DATA_DIR) + "/apache_access_2015.log";
const std::string location_db = "/usr/share/libloc-location/location.db";

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs a checker of tests/support; its output on failure.
void expect_script(const std::vector<std::string> &args)
{
    run_result r = run_program(python, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Every .json file of the run is valid by the schema.
void expect_valid_json(const run_result &r)
{
    std::vector<std::string> args = {support + "/validate_json.py", schema};
    for (const std::string &n : names_like(r, "", ".json"))
        args.push_back(r.dir + "/" + n);
    ASSERT_GT(args.size(), 2u) << "no JSON file was written";
    expect_script(args);
}

// The well-formed UTF-8 of text: no byte of it is left over.
bool is_utf8(const std::string &text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = (unsigned char)text[i];
        size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; k++)
            if (((unsigned char)text[i + k] & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

struct json_case {
    const char *name;
    std::string log;                // a path, or a fixture's content with files set
    std::vector<std::string> args;  // besides -J and the log
    bool fixture;
};

}  // namespace

// The figures of the JSON files are those of the classic pages of the same
// run, table by table and row by row, and every file is valid by the schema.
TEST(RunJson, FilesHoldTheClassicPagesFiguresAndValidate)
{
    std::vector<json_case> cases = {
        {"sample with every table", sample_log, {"-c", tables_conf}, false},
        {"two months with groups", fixture("runs/month.log"),
         {"-c", std::string(FIXTURE_DIR) + "/runs/group.conf"}, true},
    };
    if (exists(location_db))
        cases.push_back(
            {"sample placed by the location database", sample_log, {"-L", location_db}, false});
    if (exists(real_log))
        cases.push_back({"the real log with every table", real_log, {"-c", tables_conf}, false});
    else
        std::cout << "[ NOTE ] " << real_log << " is not there: the real log is not compared\n";
    for (const json_case &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir t;
        run_options opt;
        std::vector<std::string> args = {"-Q", "-J", "-n", "www.example.org"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.fixture) {
            opt.files["access.log"] = c.log;
            args.push_back("access.log");
        } else {
            args.push_back(c.log);
        }
        run_result r = run_en(t.path + "/work", args, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        expect_valid_json(r);
        std::vector<std::string> pages = names_like(r, "usage_", ".html");
        ASSERT_FALSE(pages.empty());
        for (const std::string &page : pages) {
            // usage_MMY.html is usage_YYYYMM.json: the year from the file's own.
            std::string mm = page.substr(6, 2);
            std::vector<std::string> json = names_like(r, "usage_", mm + ".json");
            ASSERT_EQ(json.size(), 1u) << page;
            expect_script({support + "/json_vs_page.py", "month", r.dir + "/" + page,
                           r.dir + "/" + json[0]});
        }
        expect_script({support + "/json_vs_page.py", "index", r.dir + "/index.html",
                       r.dir + "/index.json"});
    }
}

// The checker itself sees a figure that differs.
TEST(RunJson, CheckerFindsAFigureThatDiffers)
{
    temp_dir t;
    run_result r = run_en(t.path + "/work", {"-Q", "-J", sample_log});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string json = r.files["usage_201505.json"];
    size_t at = json.find("\"hits\": 1000,");
    ASSERT_NE(at, std::string::npos);
    json.replace(at, 13, "\"hits\": 1001,");
    write_file(r.dir + "/changed.json", json);
    run_result c = run_program(python, {support + "/json_vs_page.py", "month",
                                        r.dir + "/usage_0515.html", r.dir + "/changed.json"});
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.out.find("Total Hits"), std::string::npos) << c.out;
}

// -J adds its files and changes no other byte of what a run writes.
TEST(RunJson, ClassicFilesStayAsTheyWere)
{
    temp_dir a, b;
    std::vector<std::string> args = {"-p", "-c", tables_conf, "-n", "www.example.org", sample_log};
    run_result plain = run_en(a.path + "/work", args);
    args.insert(args.begin(), "-J");
    run_result with = run_en(b.path + "/work", args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(with.status, 0) << with.err;
    expect_same_files(plain, with, {});
    EXPECT_EQ(mask_seconds(plain.out), mask_seconds(with.out));
    EXPECT_EQ(plain.err, with.err);
    for (const char *n : {"usage_201505.json", "index.json"}) {
        EXPECT_EQ(plain.files.count(n), 0u) << n;
        EXPECT_EQ(with.files.count(n), 1u) << n;
    }
    EXPECT_EQ(with.files.size(), plain.files.size() + 2);
}

// Names are JSON strings however the log wrote them: quotes, backslashes and
// control characters escaped, bytes that are not UTF-8 as U+FFFD; the modern
// page shows them as well-formed UTF-8 too.
TEST(RunJson, NamesOfAnyBytesAreWellFormedStrings)
{
    std::string log;
    for (int i = 0; i < 3; i++)
        log += "10.0.0.1 - - [20/May/2015:10:00:0" + std::to_string(i) +
               "] \"GET /caf\xE9/x%22y HTTP/1.1\" 200 100 \"http://x.org/\xFF\xFE\" "
               "\"Agent \xC3\xA9 \xE2\x82 \\\"quoted\\\" \x01\"\n";
    temp_dir t;
    run_options opt;
    opt.files["access.log"] = log;
    opt.files["modern.conf"] = "ReportStyle modern\n";
    run_result r = run_en(t.path + "/work", {"-Q", "-J", "-c", "modern.conf", "access.log"}, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_valid_json(r);
    const std::string &json = r.files["usage_201505.json"];
    EXPECT_TRUE(is_utf8(json));
    EXPECT_TRUE(is_utf8(r.files["usage_0515.html"]));
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_NE(json.find("\"name\": \"/caf" + fffd + "/x\\\"y\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"http://x.org/" + fffd + fffd + "\""), std::string::npos);
    // The log's own escaped quotes keep their backslashes, escaped in turn.
    EXPECT_NE(json.find("\"name\": \"Agent \xC3\xA9 " + fffd + " \\\\\\\"quoted\\\\\\\" \\u0001\""),
              std::string::npos);
}

// A JSON file that cannot be written is reported, the pages are written all
// the same, and the run ends with exit code 3.
TEST(RunJson, FileThatCannotBeWrittenIsExitCode3)
{
    temp_dir t;
    ASSERT_EQ(mkdir((t.path + "/work").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t.path + "/work/usage_201505.json").c_str(), 0755), 0);
    run_result r = run_en(t.path + "/work", {"-q", "-J", sample_log});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("usage_201505.json"), std::string::npos) << r.err;
    EXPECT_EQ(r.files.count("usage_0515.html"), 1u);
    EXPECT_EQ(r.files.count("index.json"), 1u);
}

namespace {

// The modern pages of the sample with every table, and its JSON copy.
run_result modern_sample(const temp_dir &t, const char *bin, std::vector<std::string> extra = {})
{
    run_options opt;
    opt.files["modern.conf"] = "ReportStyle modern\nJsonOutput yes\n";
    std::vector<std::string> args = {"-q", "-c", "modern.conf", "-c", tables_conf,
                                     "-n", "www.example.org"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(sample_log);
    return run_in(t.path + "/work", bin, args, fixed_clock(opt));
}

}  // namespace

// The modern pages stand alone: HTML5 with its language, character set and
// viewport, the style sheet inside, no script and nothing loaded from
// elsewhere; the classic page's sections and anchors, each linked; graphs
// as SVG images named by a title and a text of their figures; no GIF.
TEST(RunModern, PagesStandAloneWithEverySection)
{
    temp_dir t;
    run_result r = modern_sample(t, STATMILL_BIN);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_valid_json(r);
    EXPECT_TRUE(names_like(r, "", ".gif").empty());
    for (const char *name : {"usage_0515.html", "index.html"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(r.files.count(name), 1u);
        const std::string &page = r.files[name];
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
        EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
                  std::string::npos);
        EXPECT_NE(page.find("prefers-color-scheme:dark"), std::string::npos);
        for (const char *absent : {"<script", " src=", "<link rel=\"stylesheet\"", "@import", "url("})
            EXPECT_EQ(page.find(absent), std::string::npos) << absent;
        EXPECT_TRUE(is_utf8(page));
        EXPECT_NE(page.find("Generated by <a href=\""), std::string::npos);
        // Every image is named by its title and its text, and both say something.
        size_t svgs = count_of(page, "<svg ");
        EXPECT_GT(svgs, 0u);
        EXPECT_EQ(count_of(page, "role=\"img\" aria-labelledby="), svgs);
        EXPECT_EQ(count_of(page, "</title><desc id="), svgs);
        EXPECT_EQ(page.find("\"></title>"), std::string::npos);
        EXPECT_EQ(page.find("\"></desc>"), std::string::npos);
        EXPECT_LE(page.size(), 150u * 1024);
    }
    const std::string &page = r.files["usage_0515.html"];
    EXPECT_EQ(count_of(page, "<svg "), 3u);  // daily, hourly, countries
    for (const char *id : {"TOTALS", "DAYSTATS", "HOURSTATS", "TOPSITES", "TOPURLS", "TOPREFS",
                           "TOPAGENTS", "TOPCTRYS", "TOPNOTFOUND", "TOPBROWSERS", "TOPSYSTEMS",
                           "TOPROBOTS"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(count_of(page, std::string("<section id=\"") + id + "\""), 1u);
        if (std::string(id) != "TOTALS") {
            EXPECT_EQ(count_of(page, std::string("<a href=\"#") + id + "\">"), 1u);
        }
    }
    EXPECT_NE(page.find("<link rel=\"alternate\" type=\"application/json\" href=\"usage_201505.json\">"),
              std::string::npos);
    EXPECT_NE(page.find("<a href=\"index.html\">Last 12 Months</a>"), std::string::npos);
    // The figures with their marks: 1,000 hits of 319,283 KB (311.8 MB).
    EXPECT_NE(page.find("<tr data-key=\"hits\"><th scope=\"row\">Total Hits</th><td>1,000</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr data-key=\"bytes\"><th scope=\"row\">Total Traffic</th><td>311.8 MB</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("Direct Request"), std::string::npos);
    const std::string &index = r.files["index.html"];
    EXPECT_NE(index.find("<a href=\"usage_0515.html\">May 2015</a>"), std::string::npos);
    EXPECT_EQ(count_of(index, "<svg "), 1u);
}

// The hourly section follows -G and -H as the classic page does: its graph,
// its table, or neither and then no link to it; a table switched off has
// neither section nor link, nor a member in the JSON file.
TEST(RunModern, SectionsFollowTheirSettings)
{
    static const struct {
        std::vector<std::string> args;
        size_t graphs;           // SVG images on the month page
        bool hours, hour_table;  // the hourly section, and its table
        const char *absent;      // a section left out
    } cases[] = {
        {{}, 3, true, true, nullptr},
        {{"-G"}, 2, true, true, nullptr},
        {{"-H"}, 3, true, false, nullptr},
        {{"-G", "-H"}, 2, false, false, "HOURSTATS"},
        {{"-S", "0"}, 3, true, true, "TOPSITES"},
        {{"-C", "0"}, 2, true, true, "TOPCTRYS"},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const std::string &a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        temp_dir t;
        run_options opt;
        opt.files["modern.conf"] = "ReportStyle modern\n";
        std::vector<std::string> args = {"-Q", "-J", "-c", "modern.conf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(sample_log);
        run_result r = run_in(t.path + "/work", STATMILL_BIN, args, fixed_clock(opt));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string &page = r.files["usage_0515.html"];
        EXPECT_EQ(count_of(page, "<svg "), c.graphs);
        EXPECT_EQ(count_of(page, "<section id=\"HOURSTATS\""), c.hours ? 1u : 0u);
        EXPECT_EQ(count_of(page, "<a href=\"#HOURSTATS\">"), c.hours ? 1u : 0u);
        EXPECT_EQ(count_of(page, "aria-labelledby=\"HOURSTATS-h\">\n<table>"),
                  c.hour_table ? 1u : 0u);
        if (c.absent != nullptr) {
            EXPECT_EQ(count_of(page, std::string("id=\"") + c.absent + "\""), 0u);
            EXPECT_EQ(count_of(page, std::string("href=\"#") + c.absent + "\""), 0u);
        }
        const std::string &json = r.files["usage_201505.json"];
        std::string off = c.absent != nullptr ? c.absent : "";
        EXPECT_EQ(json.find("\"sites\": {") == std::string::npos, off == "TOPSITES");
        EXPECT_EQ(json.find("\"countries\": {") == std::string::npos, off == "TOPCTRYS");
        EXPECT_NE(json.find("\"hours\": ["), std::string::npos);  // the figures are there
    }
}

// A page's own lines stand where they stand on a classic page: HTMLHead in
// place of the body tag, HTMLPost after the heading, HTMLTail in the footer.
TEST(RunModern, UsersLinesKeepTheirPlaces)
{
    temp_dir t;
    run_options opt;
    opt.files["modern.conf"] = "ReportStyle modern\nHTMLHead <body class=\"mine\">\n"
                               "HTMLPost <p>post</p>\nHTMLTail <p>tail</p>\n";
    run_result r = run_in(t.path + "/work", STATMILL_BIN, {"-Q", "-c", "modern.conf", sample_log},
                          fixed_clock(opt));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *name : {"usage_0515.html", "index.html"}) {
        SCOPED_TRACE(name);
        const std::string &page = r.files[name];
        EXPECT_NE(page.find("</head>\n<body class=\"mine\">\n<header>\n"), std::string::npos);
        EXPECT_EQ(count_of(page, "<body"), 1u);
        EXPECT_NE(page.find("</p>\n<p>post</p>\n</header>\n"), std::string::npos);
        EXPECT_NE(page.find("</a></p>\n<p>tail</p>\n</footer>\n"), std::string::npos);
    }
}

// The German program writes every text of the modern pages in German, also
// those the classic pages keep in English, with the German marks in numbers;
// its classic page keeps its English footer.
TEST(RunModern, GermanPagesAreGermanThroughout)
{
    temp_dir t;
    run_result r = modern_sample(t, STATMILL_DE_BIN);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string &page = r.files["usage_0515.html"];
    EXPECT_TRUE(is_utf8(page));
    for (const char *shown :
         {"<html lang=\"de\">", "Erstellt mit <a href=", "- (Direkte Anfrage)",
          "Monats-Statistik f\xC3\xBCr Mai 2015", "<td>1.000</td>", "Summe Datenvolumen",
          "311,8 MB", "Tages-Statistik im Monat Mai 2015", "L\xC3\xA4nder", "Anfragen"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    for (const char *english : {"Generated by", "Direct Request", "Total ", "Hits", "Traffic",
                                "Daily usage", "Summary Period", "Last 12 Months", "KB<",
                                " KB "})
        EXPECT_EQ(page.find(english), std::string::npos) << english;
    EXPECT_NE(r.files["index.html"].find("Letzte 12 Monate"), std::string::npos);

    temp_dir c;
    run_result classic = run_in(c.path + "/work", STATMILL_DE_BIN, {"-Q", sample_log}, fixed_clock());
    EXPECT_NE(classic.files["usage_0515.html"].find("<SMALL>Generated by "), std::string::npos);
}

// The modern pages and the JSON copy come out the same whatever the threads.
TEST(RunModern, SameFilesWhateverTheThreads)
{
    temp_dir one;
    run_result want = modern_sample(one, STATMILL_BIN, {"-j", "1"});
    ASSERT_EQ(want.status, 0) << want.err;
    for (const char *threads : {"2", "4", "8"}) {
        SCOPED_TRACE(threads);
        temp_dir t;
        run_result got = modern_sample(t, STATMILL_BIN, {"-j", threads});
        ASSERT_EQ(got.status, 0) << got.err;
        expect_same_files(want, got, {});
        EXPECT_EQ(got.files.size(), want.files.size());
    }
}

// The real log's month page in the modern style stays within 150 KB, with
// every table on.
TEST(RunModern, RealLogsPageIsSmall)
{
    if (!exists(real_log))
        GTEST_SKIP() << real_log << " is not there";
    temp_dir t;
    run_options opt;
    opt.files["modern.conf"] = "ReportStyle modern\n";
    run_result r = run_in(t.path + "/work", STATMILL_BIN,
                          {"-Q", "-c", "modern.conf", "-c", tables_conf, real_log}, fixed_clock(opt));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.files.count("usage_0515.html"), 1u);
    EXPECT_LE(r.files["usage_0515.html"].size(), 150u * 1024);
}
