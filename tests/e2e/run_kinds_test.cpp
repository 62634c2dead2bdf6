// tests/e2e/run_kinds_test.cpp -- the tables of URLs not found, browsers,
// operating systems and robots, through the built program.
//
// kinds/agents.log: 19 real lines (May 2015) of people's browsers, crawlers,
// a feed reader the rules do not know, and one line without an agent, all
// answered with 200. kinds/notfound.log: 13 real lines answered with 404:
// a missing image linked from a page three times and asked for directly
// once, three URLs of two hits each (one of them with two referrers of one
// hit each), a URL of two hits that the configuration hides and one of one
// hit. The tables that name agents need uap-core's rules; those tests say
// so and skip when they are not installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "agents/agents.h"
#include "e2e/run_support.h"
#include "support/state_text.h"
#include "tally/hashtab.h"

using namespace run_e2e;

namespace {

const char *const all_tables = "TopNotFound 10\nTopBrowsers 20\nTopSystems 20\nTopRobots 20\n";

bool have_rules()
{
    struct stat st;
    return stat(agent_rules_default, &st) == 0;
}

#define NEED_RULES()                                                                 \
    if (!have_rules())                                                               \
    GTEST_SKIP() << agent_rules_default << " is missing (Debian package uap-core): " \
                 << "the tables that name agents are not tested"

struct table_row {
    std::string hits, name, referrer;  // referrer: the URLs not found only
    bool operator==(const table_row &o) const
    {
        return hits == o.hits && name == o.name && referrer == o.referrer;
    }
};

void PrintTo(const table_row &r, std::ostream *os)
{
    *os << "{" << r.hits << ", " << r.name << ", " << r.referrer << "}";
}

// The section of the page from the anchor to the end of its table.
std::string section(const std::string &page, const std::string &anchor)
{
    size_t at = page.find("<A NAME=\"" + anchor + "\"></A>");
    if (at == std::string::npos)
        return "";
    size_t end = page.find("</TABLE>", at);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The text between from and to after at, or "" when from is not there.
std::string between(const std::string &s, size_t at, const std::string &from, const std::string &to)
{
    size_t b = s.find(from, at);
    if (b == std::string::npos)
        return "";
    b += from.size();
    size_t e = s.find(to, b);
    return s.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string heading(const std::string &section)
{
    return between(section, 0, "ALIGN=CENTER COLSPAN=", "</TH>").substr(2);
}

// The rows of a table: hits, the first name cell and, when there is one,
// the second (the referrer of the URLs not found).
std::vector<table_row> rows(const std::string &section)
{
    static const std::string row = "<TR>\n<TD ALIGN=center>", name = "<TD ALIGN=left><FONT SIZE=\"-1\">";
    std::vector<table_row> out;
    for (size_t at = section.find(row); at != std::string::npos; at = section.find(row, at + 1)) {
        std::string text = section.substr(at, section.find("</TR>", at) - at);
        table_row r;
        r.hits = between(text, text.find("<TD ALIGN=right>"), "<B>", "</B>");
        size_t first = text.find(name);
        r.name = between(text, first, name, "</FONT></TD>");
        if (text.find(name, first + 1) != std::string::npos)
            r.referrer = between(text, text.find(name, first + 1), name, "</FONT></TD>");
        out.push_back(r);
    }
    return out;
}

run_result run_with(const std::string &conf, const std::string &log,
                    const std::vector<std::string> &extra = {}, const char *bin = STATMILL_BIN)
{
    temp_dir dir;
    run_options opt;
    opt.files["k.conf"] = conf;
    opt.files["access.log"] = log;
    std::vector<std::string> args = {"-i", "-c", "k.conf"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("access.log");
    return run_in(dir.path + "/work", bin, args, fixed_clock(opt));
}

const std::string page_name = "usage_0515.html";

} // namespace

TEST(RunKinds, RealAgentsGiveTheirBrowserSystemAndRobotRows)
{
    NEED_RULES();
    run_result r = run_with(all_tables, fixture("kinds/agents.log"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string &page = r.files.at(page_name);
    // People only: 11 of the 19 lines; the 7 of crawlers go to the robots,
    // the line without an agent nowhere. Ties in walking order.
    std::string browsers = section(page, "TOPBROWSERS");
    EXPECT_EQ(heading(browsers), "Top 5 of 5 Total Browsers");
    EXPECT_EQ(rows(browsers), (std::vector<table_row>{
                                  {"5", "Chrome 32", ""},             // Windows 7 and Mac OS X
                                  {"2", "Chrome Mobile iOS 32", ""},  // CriOS on an iPhone
                                  {"2", "Firefox 27", ""},
                                  {"1", "Other", ""},                 // UniversalFeedParser
                                  {"1", "IE 9", ""},
                              }));
    std::string systems = section(page, "TOPSYSTEMS");
    EXPECT_EQ(heading(systems), "Top 5 of 5 Total Operating Systems");
    EXPECT_EQ(rows(systems), (std::vector<table_row>{
                                 {"4", "Windows 7", ""},  // three Chrome, one IE
                                 {"2", "Ubuntu", ""},
                                 {"2", "Mac OS X 10", ""},
                                 {"2", "iOS 7", ""},
                                 {"1", "Other", ""},
                             }));
    std::string robots = section(page, "TOPROBOTS");
    EXPECT_EQ(heading(robots), "Top 5 of 5 Total Robots");
    EXPECT_EQ(rows(robots), (std::vector<table_row>{
                                {"3", "Googlebot", ""},  // desktop and smartphone
                                {"1", "AhrefsBot", ""},
                                {"1", "Baiduspider", ""},
                                {"1", "YandexBot", ""},
                                {"1", "bingbot", ""},
                            }));
    // Each table has its link in the bar; no 404, so no rows there.
    for (const char *link : {"#TOPNOTFOUND\">[Not Found]", "#TOPBROWSERS\">[Browsers]",
                             "#TOPSYSTEMS\">[Operating Systems]", "#TOPROBOTS\">[Robots]"})
        EXPECT_NE(page.find(link), std::string::npos) << link;
    EXPECT_EQ(section(page, "TOPNOTFOUND"), "");
}

TEST(RunKinds, NotFoundListsTheUrlsWithTheReferrerOfMostHits)
{
    run_result r = run_with("TopNotFound 10\nHideURL /wp-admin/\n", fixture("kinds/notfound.log"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string nf = section(r.files.at(page_name), "TOPNOTFOUND");
    // Six URLs, one hidden: all five others listed although N is 10.
    EXPECT_EQ(heading(nf), "Top 5 of 6 Total URL's Not Found");
    // Of the three with two hits the one met last in the walk stands first.
    ASSERT_GT(hash("/wp-login.php"), hash("/image/logstash.png"));
    ASSERT_GT(hash("/image/logstash.png"), hash("/projects/xdotool/xdotool"));
    const std::string semi = "http://semicomplete.com/presentations/";
    const std::string xdo = "http://www.experts-exchange.com/Programming/Languages/Scripting/"
                            "Python/Q_26206381.html";
    auto link = [](const std::string &u) { return "<A HREF=\"" + u + "\">" + u + "</A>"; };
    EXPECT_EQ(rows(nf),
              (std::vector<table_row>{
                  {"4",
                   "/presentations/logstash-puppetconf-2012/images/office-space-printer-beat-down-gif.gif",
                   link(semi + "logstash-puppetconf-2012/")},  // 3 of the 4 hits
                  // the query is cut; of its two referrers of one hit, the first
                  {"2", "/wp-login.php", "- (Direct Request)"},
                  {"2", "/image/logstash.png", link(semi + "logstash-1/")},
                  {"2", "/projects/xdotool/xdotool", link(xdo)},
                  {"1", "/apple-touch-icon.png", "- (Direct Request)"},
              }));
    EXPECT_NE(r.files.at(page_name).find("<A HREF=\"#TOPNOTFOUND\">[Not Found]</A>"),
              std::string::npos);
}

TEST(RunKinds, SplitIncrementalRunsEndWithTheTablesOfOneRun)
{
    NEED_RULES();
    std::string log = fixture("kinds/agents.log") + fixture("kinds/notfound.log");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end(), [](const std::string &a, const std::string &b) {
        return a.substr(a.find('[')) < b.substr(b.find('['));  // same zone: text order is time order
    });
    temp_dir one, split;
    auto run_part = [](const std::string &dir, const std::string &text) {
        run_options opt;
        opt.files["k.conf"] = all_tables;
        opt.files["part.log"] = text;
        return run_en(dir, {"-p", "-c", "k.conf", "part.log"}, opt);
    };
    std::string whole, first, second;
    for (size_t i = 0; i < lines.size(); i++) {
        whole += lines[i];
        (i < lines.size() / 2 ? first : second) += lines[i];
    }
    run_result want = run_part(one.path + "/work", whole);
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_EQ(run_part(split.path + "/work", first).status, 0);
    run_result got = run_part(split.path + "/work", second);
    ASSERT_EQ(got.status, 0) << got.err;
    for (const char *anchor : {"TOPNOTFOUND", "TOPBROWSERS", "TOPSYSTEMS", "TOPROBOTS"}) {
        SCOPED_TRACE(anchor);
        std::string w = section(want.files.at(page_name), anchor);
        EXPECT_NE(w, "");
        EXPECT_EQ(section(got.files.at(page_name), anchor), w);
    }
    const std::string &ws = want.files.at("statmill.current"), &gs = got.files.at("statmill.current");
    // From the first table of kinds to the end section, which tells the
    // bytes before it, [logs] among them.
    EXPECT_EQ(without_end(gs.substr(gs.find("[notfound]"))),
              without_end(ws.substr(ws.find("[notfound]"))));
}

TEST(RunKinds, WithoutTheSettingsNothingIsAddedAndNoRulesAreRead)
{
    std::string log = fixture("kinds/agents.log") + fixture("kinds/notfound.log");
    run_result plain = run_with("", log, {"-p"});
    // Off, the rules are not looked for: a missing file is no error.
    run_result off = run_with("TopBrowsers 0\nAgentRules /no/such/rules.yaml\n", log, {"-p"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(off.status, 0);
    EXPECT_EQ(off.err, plain.err);
    EXPECT_TRUE(off.files.at(page_name) == plain.files.at(page_name));
    EXPECT_EQ(plain.files.at(page_name).find("TOPBROWSERS"), std::string::npos);
    EXPECT_EQ(plain.files.at(page_name).find("TOPNOTFOUND"), std::string::npos);
    const std::string &state = plain.files.at("statmill.current");
    for (const char *name : {"[notfound]", "[browsers]", "[systems]", "[robots]"})
        EXPECT_EQ(state.find(name), std::string::npos) << name;
    EXPECT_EQ(off.files.at("statmill.current"), state);
}

TEST(RunKinds, MissingOrDamagedRulesAreReportedAndTheirTablesLeftOut)
{
    static const struct {
        const char *name, *rules, *message;
    } cases[] = {
        {"missing", nullptr,
         "Error: Unable to open user agent rules, no browser, system or robot tables: "
         "rules.yaml\n"},
        {"damaged", "user_agent_parsers:\n  - regex: 'a'\n  - regex: '(unclosed'\n",
         "Error: Damaged user agent rules, no browser, system or robot tables: "
         "rules.yaml:3\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        run_options opt;
        opt.files["k.conf"] = std::string(all_tables) + "AgentRules rules.yaml\n";
        opt.files["access.log"] = fixture("kinds/notfound.log");
        if (c.rules != nullptr)
            opt.files["rules.yaml"] = c.rules;
        run_result r = run_in(dir.path + "/work", STATMILL_BIN, {"-i", "-c", "k.conf", "access.log"},
                              fixed_clock(opt));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.message);
        const std::string &page = r.files.at(page_name);
        for (const char *gone : {"TOPBROWSERS", "TOPSYSTEMS", "TOPROBOTS"})
            EXPECT_EQ(page.find(gone), std::string::npos) << gone;
        EXPECT_NE(section(page, "TOPNOTFOUND"), "");  // needs no rules
    }
}

TEST(RunKinds, GermanBuildNamesTheTablesInGerman)
{
    NEED_RULES();
    run_result r = run_with(all_tables, fixture("kinds/agents.log") + fixture("kinds/notfound.log"),
                            {}, STATMILL_DE_BIN);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string &page = r.files.at(page_name);
    for (const char *text :
         {"[Nicht gefunden]", "[Browser]", "[Betriebssysteme]", "[Roboter]",
          "nicht gefundenen URLs</TH>", "Browsern</TH>", "Betriebssystemen</TH>", "Robotern</TH>",
          ">H\xC3\xA4ufigster Verweiser<", ">Betriebssystem<", ">Roboter<"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
}

TEST(RunKinds, BundledSampleLogListsTheCrawlersAndABrowserWithItsVersion)
{
    NEED_RULES();
    run_result r = run_with(all_tables, read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string &page = r.files.at(page_name);
    std::vector<table_row> robots = rows(section(page, "TOPROBOTS"));
    ASSERT_FALSE(robots.empty());
    EXPECT_EQ(robots[0].name, "Googlebot");
    for (const char *bot : {"bingbot", "YandexBot", "Baiduspider", "AhrefsBot", "msnbot"}) {
        bool found = false;
        for (const auto &row : robots)
            found = found || row.name == bot;
        EXPECT_TRUE(found) << bot;
    }
    std::vector<table_row> browsers = rows(section(page, "TOPBROWSERS"));
    ASSERT_FALSE(browsers.empty());
    EXPECT_EQ(browsers[0].name, "Chrome 32");
}

TEST(RunKinds, TheFirstRecordOfANewMonthIsCountedInTheNewMonthsTables)
{
    NEED_RULES();
    // The Chrome of a Mac, once in May and once in June: the June record
    // waits while May's page is written and its tables are emptied, and is
    // then counted in June's, under a node looked up afresh.
    std::string mac = fixture("kinds/agents.log");
    mac = mac.substr(mac.find('\n') + 1);
    mac = mac.substr(0, mac.find('\n') + 1);
    ASSERT_NE(mac.find("Macintosh"), std::string::npos);
    std::string june = mac;
    june.replace(june.find("/May/"), 5, "/Jun/");
    run_result r = run_with(all_tables, mac + june);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *page : {"usage_0515.html", "usage_0615.html"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(rows(section(r.files.at(page), "TOPBROWSERS")),
                  (std::vector<table_row>{{"1", "Chrome 32", ""}}));
        EXPECT_EQ(rows(section(r.files.at(page), "TOPSYSTEMS")),
                  (std::vector<table_row>{{"1", "Mac OS X 10", ""}}));
    }
}
