// tests/config/keywords_test.cpp -- one configuration line and its effect.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "config/config.h"
#include "config/config_support.h"
#include "lang/lang.h"
#include "tally/nlist.h"

namespace {

void reset_all()
{
    reset_settings();
    reset_lists();
}

// Text settings are copies the program never frees; the tests free their own.
void drop_copy(const char **setting, const char *before)
{
    if (*setting != before)
        free((void *)*setting);
    *setting = before;
}

console apply_captured(const char *line, unsigned long lineno = 1)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    apply_config_line(line, "test.conf", lineno);
    console c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

}  // namespace

TEST(ConfigKeywords, NumberAndSwitchSettings)
{
    static const struct {
        const char *line;
        int *setting;
        int before, want;
    } cases[] = {
        {"IgnoreHist yes", &ignore_hist, 0, 1},
        {"IgnoreHist No", &ignore_hist, 0, 1},  // only a lower-case n turns it off
        {"IgnoreHist no", &ignore_hist, 1, 0},
        {"Quiet yes", &verbose, 2, 1},
        {"Quiet No", &verbose, 2, 1},
        {"Quiet no", &verbose, 1, 2},
        {"Quiet no", &verbose, 0, 2},
        {"TimeMe 0", &time_me, 0, 1},
        {"TimeMe nope", &time_me, 1, 0},
        {"Debug false", &debug_mode, 0, 1},
        {"Debug n", &debug_mode, 1, 0},
        {"HourlyGraph no", &hourly_graph, 1, 0},
        {"HourlyGraph yes", &hourly_graph, 0, 1},
        {"HourlyStats no", &hourly_stats, 1, 0},
        {"HourlyStats Y", &hourly_stats, 0, 1},
        {"TopSites 20", &ntop_sites, 30, 20},
        {"TopSites abc", &ntop_sites, 30, 0},
        {"TopSites -5", &ntop_sites, 30, -5},
        {"TopSites +7x", &ntop_sites, 30, 7},
        {"TopSites - 7", &ntop_sites, 30, 0},
        {"TopSites 99999999999", &ntop_sites, 30, INT_MAX},
        {"TopSites -99999999999", &ntop_sites, 30, INT_MIN},
        {"TopURLs 012", &ntop_urls, 30, 12},
        {"TopReferrers 0", &ntop_refs, 30, 0},
        {"TopAgents 5 rows", &ntop_agents, 15, 5},
        {"TopCountries 2147483647", &ntop_ctrys, 50, INT_MAX},
        {"MangleAgents 3", &mangle_agent, 0, 3},
        {"ReallyQuiet yes", &verbose, 2, 0},
        {"ReallyQuiet Yes", &verbose, 2, 2},
        {"ReallyQuiet no", &verbose, 1, 1},  // anything but y changes nothing
        {"GMTTime yes", &local_time, 1, 0},
        {"GMTTime Yes", &local_time, 0, 1},
        {"GroupShading yes", &shade_groups, 0, 1},
        {"GroupShading Yes", &shade_groups, 1, 0},  // only a lower-case y turns it on
        {"GroupHighlight y", &hlite_groups, 0, 1},
        {"GroupHighlight on", &hlite_groups, 1, 0},
        {"Incremental yes", &incremental, 0, 1},
        {"Incremental Yes", &incremental, 0, 0},
        {"Incremental Yes", &incremental, 1, 0},
        {"TopNotFound 20", &ntop_notfound, 0, 20},
        {"TopBrowsers 10", &ntop_browsers, 0, 10},
        {"TopSystems 8 rows", &ntop_systems, 0, 8},
        {"TopRobots x", &ntop_robots, 5, 0},
        {"Threads 4", &thread_count, 0, 4},
        {"Threads 0", &thread_count, 4, 0},
        {"Threads -3", &thread_count, 4, 0},  // below 0: chosen for the machine
        {"Threads 65", &thread_count, 0, MAX_THREADS},
        {"Threads 99999999999", &thread_count, 0, MAX_THREADS},
        {"ReportStyle modern", &report_style, STYLE_CLASSIC, STYLE_MODERN},
        {"ReportStyle Modern", &report_style, STYLE_CLASSIC, STYLE_MODERN},
        {"ReportStyle classic", &report_style, STYLE_MODERN, STYLE_CLASSIC},
        {"ReportStyle fancy", &report_style, STYLE_MODERN, STYLE_MODERN},  // refused, kept
        {"ReportStyle modernist", &report_style, STYLE_CLASSIC, STYLE_CLASSIC},
        {"JsonOutput yes", &json_output, 0, 1},
        {"JsonOutput no", &json_output, 1, 0},
        {"JsonOutput Yes", &json_output, 1, 0},  // only a lower-case y turns it on
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        reset_all();
        *c.setting = c.before;
        apply_config_line(c.line, "test.conf", 1);
        EXPECT_EQ(*c.setting, c.want);
    }
}

TEST(ConfigKeywords, TextSettingsTakeACopyOfTheTrimmedValue)
{
    static const struct {
        const char *line;
        const char **setting;
        const char *want;
    } cases[] = {
        {"OutputDir /var/www/stats", &out_dir, "/var/www/stats"},
        {"LogFile access.log", &log_fname, "access.log"},
        {"ReportTitle  \t  Usage  of \t the site  \t", &msg_title, "Usage  of \t the site"},
        {"HostName www.example.com # main server", &hname, "www.example.com # main server"},
        {"HostName\tx\r", &hname, "x"},
        {"GeoDB /usr/share/libloc-location/location.db", &geo_fname,
         "/usr/share/libloc-location/location.db"},
        {"GeoDB auto", &geo_fname, "auto"},
        {"AgentRules /etc/statmill/regexes.yaml", &agent_rules, "/etc/statmill/regexes.yaml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        reset_all();
        const char *before = *c.setting;
        std::string line = c.line;
        apply_config_line(line.c_str(), "test.conf", 1);
        ASSERT_NE(*c.setting, nullptr);
        EXPECT_STREQ(*c.setting, c.want);
        line.assign(line.size(), '?');  // the setting must not point into the line
        EXPECT_STREQ(*c.setting, c.want);
        drop_copy(c.setting, before);
    }
}

TEST(ConfigKeywords, ListKeywordsAppendToTheirList)
{
    static const struct {
        const char *keyword;
        nlist **list;
    } cases[] = {
        {"HideSite", &hidden_sites},     {"HideURL", &hidden_urls},
        {"HideReferrer", &hidden_refs},  {"HideAgent", &hidden_agents},
        {"IndexAlias", &index_alias},    {"HTMLHead", &html_head},
        {"HTMLPost", &html_post},        {"HTMLTail", &html_tail},
        {"IgnoreSite", &ignored_sites},  {"IgnoreURL", &ignored_urls},
        {"IgnoreReferrer", &ignored_refs}, {"IgnoreAgent", &ignored_agents},
        {"GroupURL", &group_urls},       {"GroupSite", &group_sites},
        {"GroupReferrer", &group_refs},  {"GroupAgent", &group_agents},
    };
    nlist **all[] = {&hidden_sites, &hidden_urls, &hidden_refs, &hidden_agents,
                     &ignored_sites, &ignored_urls, &ignored_refs, &ignored_agents,
                     &group_sites, &group_urls, &group_refs, &group_agents,
                     &index_alias, &html_head, &html_post, &html_tail};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        reset_all();
        add_nlist("first", c.list);
        std::string line = std::string(c.keyword) + " <B>*.example.com</B> ";
        apply_config_line(line.c_str(), "test.conf", 1);
        EXPECT_EQ(list_text(*c.list), "first|<B>*.example.com</B>|");
        for (nlist **l : all) {  // and no other list
            if (l != c.list) {
                EXPECT_EQ(*l, nullptr);
            }
        }
    }
    reset_all();
}

TEST(ConfigKeywords, ValueIsEverythingAfterTheKeywordAndItsBlanks)
{
    static const struct {
        const char *line;
        const char *want;  // hidden_sites afterwards
    } cases[] = {
        {"HideSite=x", "=x|"},
        {"HideSite a.com # comment", "a.com # comment|"},
        {"HideSite\t\v\f\r a \t b\t\r\v\f ", "a \t b|"},
        {"HideSite a\nHideURL b", "a|"},  // a line feed ends the line
        {"HideSite 0", "0|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        reset_all();
        apply_config_line(c.line, "test.conf", 1);
        EXPECT_EQ(list_text(hidden_sites), c.want);
        EXPECT_EQ(hidden_urls, nullptr);
    }
    reset_all();
}

TEST(ConfigKeywords, LinesPassedOverSilently)
{
    static const char *const lines[] = {
        "", "#HideSite a", "# HideSite a", " HideSite a", "\tHideSite a",
        "HideSite", "HideSite   ", "HideSite \t\r\v\f", "HideSite\r", "=x", "\r", "\n",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        reset_all();
        console c = apply_captured(line);
        EXPECT_EQ(hidden_sites, nullptr);
        EXPECT_EQ(c.out, "");
        EXPECT_EQ(c.err, "");
    }
}

TEST(ConfigKeywords, UnknownKeywordReportedOnStdoutWhateverVerbose)
{
    static const struct {
        const char *line;
        const char *word;
    } cases[] = {
        {"hidesite a.com", "hidesite"},    {"Undefined 1", "Undefined"},
        {"Hide a.com", "Hide"},            {"HideSites a.com", "HideSites"},
        {"Hide-Site a.com", "Hide"},       {"HIDESITE a.com", "HIDESITE"},
        {"TopSites2 5", "TopSites2"},
    };
    for (int v : {0, 2}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.line);
            reset_all();
            verbose = v;
            console out = apply_captured(c.line);
            EXPECT_EQ(out.out, std::string(msg_bad_key) + " '" + c.word + "' (test.conf)\n");
            EXPECT_EQ(out.err, "");
            EXPECT_EQ(hidden_sites, nullptr);
            EXPECT_EQ(ntop_sites, 30);
        }
    }
}

TEST(ConfigKeywords, ValueOver131CharactersRefused)
{
    static const struct {
        size_t len;
        bool taken;
    } cases[] = {{80, true}, {131, true}, {132, false}, {200, false}, {4086, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.len);
        reset_all();
        std::string value(c.len, 'v');
        std::string line = "HostName " + value;
        console out = apply_captured(line.c_str(), 7);
        if (c.taken) {
            ASSERT_NE(hname, nullptr);
            EXPECT_EQ(hname, value);
            EXPECT_EQ(out.err, "");
            drop_copy(&hname, nullptr);
        } else {
            EXPECT_EQ(hname, nullptr);
            EXPECT_EQ(out.err, "Warning: Value too long, line ignored (test.conf:7)\n");
        }
        EXPECT_EQ(out.out, "");
    }
    reset_all();
    verbose = 0;  // -Q silences the refusal
    std::string line = "HideSite " + std::string(200, 's');
    console out = apply_captured(line.c_str());
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(hidden_sites, nullptr);
    reset_all();
}

// A value that the keyword does not take is refused with its place, unless
// -Q silenced the warnings; the setting keeps what it had.
TEST(ConfigKeywords, RefusedValueIsReportedWithItsLine)
{
    static const struct {
        int verbose;
        const char *err;
    } cases[] = {
        {2, "Warning: Invalid value, line ignored (test.conf:4)\n"},
        {1, "Warning: Invalid value, line ignored (test.conf:4)\n"},
        {0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbose);
        reset_all();
        verbose = c.verbose;
        report_style = STYLE_MODERN;
        console out = apply_captured("ReportStyle newest", 4);
        EXPECT_EQ(out.err, c.err);
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(report_style, STYLE_MODERN);
    }
    reset_all();
}

TEST(ConfigKeywords, ListValueCutTo80Characters)
{
    reset_all();
    std::string value(100, 'h');
    std::string line = "HideSite " + value;
    console out = apply_captured(line.c_str());
    ASSERT_NE(hidden_sites, nullptr);
    EXPECT_EQ(std::string(hidden_sites->string), value.substr(0, 80));
    EXPECT_EQ(out.err, std::string("[new_nlist] ") + msg_big_one + "\n");
    reset_all();
}

TEST(ConfigKeywords, LaterLineWins)
{
    reset_all();
    apply_config_line("ReallyQuiet yes", "test.conf", 1);
    apply_config_line("Quiet yes", "test.conf", 2);
    EXPECT_EQ(verbose, 1);
    apply_config_line("ReallyQuiet yes", "test.conf", 3);
    EXPECT_EQ(verbose, 0);
    apply_config_line("TopSites 5", "test.conf", 4);
    apply_config_line("TopSites 9", "test.conf", 5);
    EXPECT_EQ(ntop_sites, 9);
    reset_all();
}
