// tests/e2e/run_geo_test.cpp -- whole runs with a location database: the
// option and the keyword, both formats, databases that cannot be used, and
// the bundled sample log with Debian's database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "e2e/run_support.h"
#include "geo/geo.h"
#include "geo/geo_fixture.h"
#include "graphs/gif_image.h"
#include "graphs/graphs.h"

using namespace run_e2e;

namespace {

const char *const debian_db = "/usr/share/libloc-location/location.db";

struct host_hits {
    const char *host;
    int hits;
};

// Hosts of the test log and what the fixture databases make of them.
const host_hits log_hosts[] = {
    {"192.0.2.1", 4},         // Germany
    {"192.0.2.77", 1},        // Germany
    {"2001:db8:1::5", 3},     // France
    {"198.51.100.9", 2},      // Serbia
    {"a.example.de", 1},      // Germany by its name
    {"198.18.0.1", 1},        // not in the database: Unresolved/Unknown
};

std::string geo_log()
{
    std::string log;
    int second = 0;
    for (const host_hits &h : log_hosts)
        for (int i = 0; i < h.hits; i++) {
            char line[200];
            snprintf(line, sizeof line,
                     "%s - - [17/May/2015:10:05:%02d +0000] \"GET /a.html HTTP/1.1\" 200 1000\n",
                     h.host, second++);
            log += line;
        }
    return log;
}

struct country_row {
    std::string desc;
    unsigned long hits;
};

// The rows of the page's country table, in page order.
std::vector<country_row> country_rows(const std::string &page)
{
    std::vector<country_row> rows;
    size_t at = page.find("<A NAME=\"TOPCTRYS\">");
    const std::string hits_cell = "<TD ALIGN=right><FONT SIZE=\"-1\"><B>";
    const std::string name_cell = "<TD ALIGN=left><FONT SIZE=\"-1\">";
    while (at != std::string::npos && (at = page.find("<TR><TD ALIGN=center>", at)) != std::string::npos) {
        size_t h = page.find(hits_cell, at), n = page.find(name_cell, at);
        if (h == std::string::npos || n == std::string::npos)
            break;
        h += hits_cell.size();
        n += name_cell.size();
        rows.push_back({page.substr(n, page.find('<', n) - n), std::stoul(page.substr(h))});
        at = n;
    }
    return rows;
}

// Runs the English program on the test log in t's work folder, which stays
// until t goes (the files of an output directory below it are read from there).
run_result run_geo(const temp_dir &t, const std::vector<std::string> &args, run_options opt = {})
{
    opt.files["geo.log"] = geo_log();
    std::vector<std::string> all = {"-n", "www.example.org"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("geo.log");
    return run_in(t.path + "/work", STATMILL_BIN, all, fixed_clock(opt));
}

struct GeoRun : testing::Test {
    temp_dir dir;
    std::string loc_db = dir.path + "/location.db";
    void SetUp() override { ASSERT_EQ(write_loc_fixture(loc_db), 0); }
};

TEST_F(GeoRun, OptionOrKeywordWithEitherFormatPlacesNumericSites)
{
    run_options conf;
    conf.files["geo.conf"] = "GeoDB " + mmdb_fixture_path() + "\n";
    run_options relative;  // a relative name is taken from the start directory, like the log's
    relative.files["countries.db"] = read_file(loc_db);
    const struct {
        const char *what;
        std::vector<std::string> args;
        run_options opt;
        std::string db;
    } cases[] = {
        {"-L libloc", {"-L", loc_db}, {}, loc_db},
        {"-L mmdb", {"-L", mmdb_fixture_path()}, {}, mmdb_fixture_path()},
        {"GeoDB mmdb", {"-c", "geo.conf"}, conf, mmdb_fixture_path()},
        {"-L relative, -o out", {"-L", "countries.db", "-o", "out"}, relative, "countries.db"},
    };
    std::string first_page;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir t;
        bool in_out = c.args.size() > 2 && c.args[2] == "-o";
        if (in_out)
            std::filesystem::create_directories(t.path + "/work/out");
        run_result r = run_geo(t, c.args, c.opt);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string out = mask_console(r.out);
        size_t log = out.find("Using logfile geo.log\n");
        size_t geo = out.find("Using location database " + c.db + "\n");
        size_t dir_line = out.find("Creating output in");
        EXPECT_LT(log, geo) << out;
        EXPECT_LT(geo, dir_line) << out;
        std::string page = read_file(r.dir + (in_out ? "/out" : "") + "/usage_0515.html");
        std::vector<country_row> rows = country_rows(page);
        ASSERT_EQ(rows.size(), 4u) << page;
        EXPECT_EQ(rows[0].desc, "Germany");
        EXPECT_EQ(rows[0].hits, 6u);
        EXPECT_EQ(rows[1].desc, "France");
        EXPECT_EQ(rows[1].hits, 3u);
        EXPECT_EQ(rows[2].desc, "Serbia");
        EXPECT_EQ(rows[2].hits, 2u);
        EXPECT_EQ(rows[3].desc, "Unresolved/Unknown");
        EXPECT_EQ(rows[3].hits, 1u);
        if (first_page.empty())
            first_page = page;
        EXPECT_EQ(page, first_page);  // the same page from either format and either setting
    }
}

TEST_F(GeoRun, UnusableDatabaseIsReportedAndEveryFileIsAsWithout)
{
    const run_result plain = run_geo(temp_dir(), {});
    ASSERT_EQ(plain.status, 0);
    std::vector<country_row> rows = country_rows(plain.files.at("usage_0515.html"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].desc, "Unresolved/Unknown");  // every numeric site, without the setting
    EXPECT_EQ(rows[0].hits, 11u);

    run_options damaged;
    damaged.files["bad.db"] = read_file(loc_db).substr(0, 5000);
    run_options text;
    text.files["text.db"] = "192.0.2.0/24 DE\n";
    const struct {
        const char *what;
        std::string name;
        run_options opt;
        std::string err;
    } cases[] = {
        {"missing", "no-such.db", {}, "Error: Can't open location database; countries from host names only: no-such.db\n"},
        {"damaged", "bad.db", damaged, "Error: Damaged location database; countries from host names only: bad.db\n"},
        {"foreign", "text.db", text,
         "Error: Not a location database (libloc or MaxMind DB); countries from host names only: text.db\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *quiet : {"-q", "-Q"}) {
            SCOPED_TRACE(quiet);
            run_result r = run_geo(temp_dir(), {quiet, "-L", c.name}, c.opt);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, std::string(quiet) == "-Q" ? "" : c.err);
            for (const auto &f : plain.files)
                EXPECT_EQ(r.files[f.first], f.second) << f.first;
            for (const auto &f : r.files)
                EXPECT_EQ(plain.files.count(f.first) + c.opt.files.count(f.first), 1u) << f.first;
        }
    }
}

TEST_F(GeoRun, AutoTakesTheFirstUsualPlaceOrSaysThereIsNone)
{
    temp_dir t;
    run_result r = run_geo(t, {"-L", "auto"});
    ASSERT_EQ(r.status, 0) << r.err;
    const char *found = geo_first_existing(geo_auto_paths, geo_auto_count);
    if (found != nullptr) {
        EXPECT_NE(r.out.find(std::string("Using location database ") + found + "\n"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.err, "Warning: No location database in the usual places; countries from host names only\n");
    }
}

// The ten pie slices and their legend follow the table's first rows: the
// slice of position i is filled with palette index i + 4 at the point the
// chart fills it from, and its label is drawn in that colour.
void expect_pie_follows(const gif_image &g, const std::vector<country_row> &rows, unsigned long total)
{
    int p = 0, y = 47;
    for (size_t i = 0; i < rows.size() && i < 10; i++) {
        SCOPED_TRACE(rows[i].desc);
        int pct = (int)(((double)rows[i].hits / (double)total + 0.005) * 100);
        if (pct <= 0)
            break;
        float end = p + pct >= 100 ? 1.0f : (float)(p + pct) / 100.0f;
        arc_points *a = calc_arc((float)p / 100.0f, end);
        EXPECT_EQ(g.at(a->mx, a->my), (int)i + 4);
        EXPECT_GT(g.count(300, y, 480, y + 13, (int)i + 4), 0) << "legend line at y " << y;
        p = p + pct >= 100 ? 100 : p + pct;
        y += 20;
    }
    if (p < 100) {
        arc_points *a = calc_arc((float)p / 100.0f, 1.0f);
        EXPECT_EQ(g.at(a->mx, a->my), C_WHITE);
    }
}

TEST(GeoSample, DebianDatabasePlacesMostHitsOfTheSampleLog)
{
    struct stat st;
    if (stat(debian_db, &st) != 0)
        GTEST_SKIP() << "Debian's location database " << debian_db
                     << " is not installed (package libloc-database); CI installs it";
    temp_dir t;
    run_options opt;
    opt.files["access.log"] = read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log");
    run_result r = run_in(t.path + "/work", STATMILL_BIN, {"-Q", "-L", debian_db, "access.log"},
                          fixed_clock(opt));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<country_row> rows = country_rows(r.files["usage_0515.html"]);
    ASSERT_GE(rows.size(), 10u);
    unsigned long placed = 0, unknown = 0;
    for (const country_row &row : rows)
        (row.desc == "Unresolved/Unknown" ? unknown : placed) += row.hits;
    // The sample's 1,000 records come from 593 numeric addresses; without the
    // database all of them are Unresolved/Unknown.
    EXPECT_GT(placed, 900u);
    EXPECT_LT(unknown, 50u);
    EXPECT_NE(rows[0].desc, "Unresolved/Unknown");
    EXPECT_NE(rows[1].desc, "Unresolved/Unknown");

    std::string gif = r.dir + "/ctry_usage_0515.gif";
    write_file(gif, r.files["ctry_usage_0515.gif"]);
    gif_image g(gif);
    ASSERT_NE(g.img, nullptr);
    expect_pie_follows(g, rows, 1000);
}

} // namespace
