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

// Puts the settings and the lists back to their starting state. Both are globals shared by the
// whole test program, so the tests call this before they apply a line, and the loops call it again
// for each case; without it one case would see what the last one set. A test that needs its own
// starting value, such as verbose = 0, must write it after this call, which would otherwise
// overwrite it.
void reset_all()
{
    reset_settings();
    reset_lists();
}

// Text settings are copies the program never frees; the tests free their own.
void drop_copy(const char **setting, const char *before)
{
    // Compares the pointers, not the texts: an unchanged pointer means no copy was made, and the
    // starting value is not the test's to free. The cast is needed because free() does not take a
    // pointer to const.
    if (*setting != before)
        free((void *)*setting);
    *setting = before;
}

// Applies one line under the file name test.conf, which the expected messages repeat, and returns
// what it wrote on each stream. Googletest allows one capture per stream at a time, so calls
// cannot be nested.
console apply_captured(const char *line, unsigned long lineno = 1)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    apply_config_line(line, "test.conf", lineno);
    console c;
    // Fetching the text also ends the capture. Both streams are released before the caller checks
    // anything, so a failed check is printed normally and does not land in the captured text.
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

}  // namespace

// Each row writes a starting value, applies one line and checks both the setting and the warning.
// The numbers probe the edges: 012 is read as decimal 12, not octal 10; 2147483647 fits an int but
// is out of range; 2147483648 does not fit a 32-bit int, and the twenty nines do not fit 64 bits
// either, so a value that wrapped round into the range would show up here.
TEST(ConfigKeywords, NumberAndSwitchSettings)
{
    // A switch takes yes/no, on/off, true/false or 1/0 in any case; a number
    // is a whole number in its range. Anything else leaves the setting as it
    // was and says so, with the allowed values (refused: what the warning
    // names after the file and the line).
    static const char *const yes_no = "yes/no";
    // Both ends belong to the range: 100000 is taken and 100001 refused. The text must match the
    // warning character for character.
    static const char *const rows = "0-100000";
    // In a refused row want equals before, which shows that the line left the setting alone. An
    // accepted row has nullptr in refused and so expects no output at all.
    static const struct {
        const char *line;
        int *setting;
        int before, want;
        const char *refused;
    } cases[] = {
        {"IgnoreHist yes", &ignore_hist, 0, 1, nullptr},
        {"IgnoreHist No", &ignore_hist, 1, 0, nullptr},  // "No" once turned it on
        {"IgnoreHist no", &ignore_hist, 1, 0, nullptr},
        {"Quiet yes", &verbose, 2, 1, nullptr},
        {"Quiet No", &verbose, 1, 2, nullptr},  // "No" once made it quiet
        {"Quiet off", &verbose, 0, 2, nullptr},
        {"TimeMe 0", &time_me, 1, 0, nullptr},
        {"TimeMe nope", &time_me, 1, 1, yes_no},
        {"Debug false", &debug_mode, 1, 0, nullptr},
        {"Debug TRUE", &debug_mode, 0, 1, nullptr},
        {"Debug n", &debug_mode, 1, 1, yes_no},
        {"HourlyGraph no", &hourly_graph, 1, 0, nullptr},
        {"HourlyGraph Yes", &hourly_graph, 0, 1, nullptr},
        {"HourlyStats OFF", &hourly_stats, 1, 0, nullptr},
        {"HourlyStats On", &hourly_stats, 0, 1, nullptr},
        {"ReallyQuiet yes", &verbose, 2, 0, nullptr},
        {"ReallyQuiet Yes", &verbose, 1, 0, nullptr},
        {"ReallyQuiet no", &verbose, 1, 1, nullptr},  // a Quiet before it stays
        {"ReallyQuiet no", &verbose, 0, 2, nullptr},  // a ReallyQuiet before it is undone
        {"ReallyQuiet maybe", &verbose, 2, 2, yes_no},
        {"GMTTime yes", &local_time, 1, 0, nullptr},
        {"GMTTime Yes", &local_time, 1, 0, nullptr},  // "Yes" once meant local time
        {"GMTTime no", &local_time, 0, 1, nullptr},
        {"GroupShading yes", &shade_groups, 0, 1, nullptr},
        {"GroupShading No", &shade_groups, 1, 0, nullptr},
        {"GroupHighlight on", &hlite_groups, 0, 1, nullptr},
        {"GroupHighlight y", &hlite_groups, 1, 1, yes_no},
        {"Incremental yes", &incremental, 0, 1, nullptr},
        {"Incremental Yes", &incremental, 0, 1, nullptr},  // "Yes" once left it off
        {"Incremental 1", &incremental, 0, 1, nullptr},
        {"Incremental False", &incremental, 1, 0, nullptr},
        {"Incremental yes please", &incremental, 0, 0, yes_no},
        {"TopSites 20", &ntop_sites, 30, 20, nullptr},
        {"TopSites abc", &ntop_sites, 30, 30, rows},  // once 0: the table switched off
        {"TopSites -5", &ntop_sites, 30, 30, rows},
        {"TopSites +7", &ntop_sites, 30, 7, nullptr},
        {"TopSites +7x", &ntop_sites, 30, 30, rows},
        {"TopSites - 7", &ntop_sites, 30, 30, rows},
        {"TopSites 100000", &ntop_sites, 30, 100000, nullptr},
        {"TopSites 100001", &ntop_sites, 30, 30, rows},
        {"TopSites 2147483648", &ntop_sites, 30, 30, rows},
        {"TopSites 99999999999999999999", &ntop_sites, 30, 30, rows},
        {"TopURLs 012", &ntop_urls, 30, 12, nullptr},
        {"TopReferrers 0", &ntop_refs, 30, 0, nullptr},
        {"TopAgents 5 rows", &ntop_agents, 15, 15, rows},
        {"TopCountries 2147483647", &ntop_ctrys, 50, 50, rows},
        {"MangleAgents 3", &mangle_agent, 0, 3, nullptr},
        {"MangleAgents 5", &mangle_agent, 0, 5, nullptr},
        {"MangleAgents 6", &mangle_agent, 0, 0, "0-5"},
        {"MangleAgents -1", &mangle_agent, 0, 0, "0-5"},
        {"TopNotFound 20", &ntop_notfound, 0, 20, nullptr},
        {"TopBrowsers 10", &ntop_browsers, 0, 10, nullptr},
        {"TopSystems 8 rows", &ntop_systems, 0, 0, rows},
        {"TopRobots x", &ntop_robots, 5, 5, rows},
        {"Threads 4", &thread_count, 0, 4, nullptr},
        {"Threads 0", &thread_count, 4, 0, nullptr},
        {"Threads 64", &thread_count, 0, MAX_THREADS, nullptr},
        {"Threads -3", &thread_count, 4, 4, "0-64"},
        {"Threads 65", &thread_count, 0, 0, "0-64"},
        {"ReportStyle modern", &report_style, STYLE_CLASSIC, STYLE_MODERN, nullptr},
        {"ReportStyle Modern", &report_style, STYLE_CLASSIC, STYLE_MODERN, nullptr},
        {"ReportStyle classic", &report_style, STYLE_MODERN, STYLE_CLASSIC, nullptr},
        {"ReportStyle fancy", &report_style, STYLE_MODERN, STYLE_MODERN, "classic/modern"},
        {"ReportStyle modernist", &report_style, STYLE_CLASSIC, STYLE_CLASSIC, "classic/modern"},
        {"JsonOutput yes", &json_output, 0, 1, nullptr},
        {"JsonOutput no", &json_output, 1, 0, nullptr},
        {"JsonOutput Yes", &json_output, 0, 1, nullptr},
        {"JsonOutput maybe", &json_output, 0, 0, yes_no},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The reset has to come before the starting value is stored, or it would wipe that value
        // out again.
        reset_all();
        *c.setting = c.before;
        // Read after the starting value is stored and before the line runs, because in the Quiet
        // and ReallyQuiet rows the setting under test is verbose itself: "Quiet off" takes it from
        // 0 to 2.
        int was_verbose = verbose;
        console out = apply_captured(c.line, 9);
        EXPECT_EQ(*c.setting, c.want);
        std::string want_err;
        // For "TopSites -5" this builds msg_bad_val followed by " TopSites -5 (test.conf:9;
        // 0-100000)" and a line feed. The whole line is quoted, not just the value.
        if (c.refused != nullptr && was_verbose != 0)
            want_err = std::string(msg_bad_val) + " " + c.line + " (test.conf:9; " + c.refused +
                       ")\n";
        EXPECT_EQ(out.err, want_err);
        EXPECT_EQ(out.out, "");
    }
}

// Blanks around the value go while those inside it stay, as the ReportTitle row shows, and a #
// after the value is part of it. The value is checked twice, before and after the line's buffer is
// overwritten, to prove that the setting owns its text.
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
        // Kept so that drop_copy can tell a new copy from the starting pointer and put that
        // pointer back.
        const char *before = *c.setting;
        // A buffer of the test's own, since the literal in the table could not be overwritten
        // below.
        std::string line = c.line;
        apply_config_line(line.c_str(), "test.conf", 1);
        // Stops the test on a null setting, so that the later checks and drop_copy work on a real
        // value.
        ASSERT_NE(*c.setting, nullptr);
        EXPECT_STREQ(*c.setting, c.want);
        line.assign(line.size(), '?');  // the setting must not point into the line
        EXPECT_STREQ(*c.setting, c.want);
        drop_copy(c.setting, before);
    }
}

// Every list starts empty except the one under test, which already holds "first". The result
// "first|<B>*.example.com</B>|" therefore shows that the entry went to the end, that markup is
// kept as it stands and that the trailing blank was cut.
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
    // Holds the same sixteen lists as the table above. A new list keyword needs an entry in both,
    // or a line that strays into its list goes unnoticed.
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
    // Leaves the lists empty, so that the last case's entries do not reach tests that run later in
    // the same process.
    reset_all();
}

// The keyword ends at the first character that cannot belong to it, and a blank is not required
// there: "HideSite=x" gives the value "=x". Blanks are then stripped from both ends, counting tab,
// vertical tab, form feed and carriage return, but "a \t b" keeps its middle.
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

// A line whose first character cannot start a keyword is skipped without a message on either
// stream. That covers indented lines too: " HideSite a" is neither applied nor reported as
// unknown.
TEST(ConfigKeywords, LinesPassedOverSilently)
{
    static const char *const lines[] = {
        "", "#HideSite a", "# HideSite a", " HideSite a", "\tHideSite a", "=x", "\r", "\n",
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

// A value made up of blanks alone counts as missing. The warning names the bare keyword, without
// the blanks that followed it, and gives the line number.
TEST(ConfigKeywords, KeywordWithoutValueWarnsAndChangesNothing)
{
    // An empty OutputDir used to be passed over in silence, and the pages
    // went into the current directory.
    static const struct {
        const char *line;
        const char *keyword;
    } cases[] = {
        {"HideSite", "HideSite"},
        {"HideSite   ", "HideSite"},
        {"HideSite \t\r\v\f", "HideSite"},
        {"HideSite\r", "HideSite"},
        {"OutputDir ", "OutputDir"},
        {"TopSites", "TopSites"},
        {"Incremental\t", "Incremental"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        reset_all();
        console out = apply_captured(c.line, 7);
        // These four are the values after a reset, so one set of checks serves all the keywords in
        // the table and also catches a line that changes a setting other than its own.
        EXPECT_EQ(hidden_sites, nullptr);
        EXPECT_EQ(out_dir, nullptr);
        EXPECT_EQ(ntop_sites, 30);
        EXPECT_EQ(incremental, 0);
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(out.err, std::string(msg_no_val) + " " + c.keyword + " (test.conf:7)\n");
    }
    reset_all();
    // Set after the reset, which would turn the warnings on again. With verbose at 0 the same
    // missing value goes unreported.
    verbose = 0;
    EXPECT_EQ(apply_captured("OutputDir").err, "");
}

// Unlike the warnings for bad values, this message goes to standard output, carries no line number
// and is not silenced by verbose = 0.
TEST(ConfigKeywords, UnknownKeywordReportedOnStdoutWhateverVerbose)
{
    // Keywords match whole and with their case: neither the shorter "Hide" nor the longer
    // "HideSites" passes for HideSite. The reported word stops at the first character that is no
    // letter or digit, so "Hide-Site" is named as "Hide", while "TopSites2" keeps its digit.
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

// The limit counts the value without its keyword: 131 characters are taken whole, 132 are refused
// whole rather than cut. The 4086 case makes a line of 4095 characters with the nine of "HostName
// ", the longest part that get_config passes on at once.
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
            // Compares the text, not the pointer, because value is a std::string.
            EXPECT_EQ(hname, value);
            EXPECT_EQ(out.err, "");
            // The reset left hname null, so null is what goes back once the copy is freed.
            drop_copy(&hname, nullptr);
        } else {
            EXPECT_EQ(hname, nullptr);
            // Written out in full instead of through a msg_ variable, so this check holds only
            // with the English messages.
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
    // Also brings verbose back from 0, so that later tests see warnings again.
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
        {2, "Warning: Invalid value, setting unchanged: ReportStyle newest (test.conf:4; "
            "classic/modern)\n"},
        {1, "Warning: Invalid value, setting unchanged: ReportStyle newest (test.conf:4; "
            "classic/modern)\n"},
        {0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbose);
        reset_all();
        // Has to follow the reset, which sets verbose itself. Levels 1 and 2 both report the
        // refusal; 0 keeps it quiet, yet the setting stays unchanged just the same.
        verbose = c.verbose;
        report_style = STYLE_MODERN;
        console out = apply_captured("ReportStyle newest", 4);
        EXPECT_EQ(out.err, c.err);
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(report_style, STYLE_MODERN);
    }
    reset_all();
}

// A list value meets two limits. Its 100 characters pass the 131 allowed for any value, then the
// list entry keeps the first 80 and a message says so. The shortened entry stays in the list,
// whereas a value over 131 adds nothing.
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

// There is no reset between the lines, so each one works on what the last one left: verbose goes
// to 0, up to 1 and back to 0. "Quiet yes" thus lifts an earlier "ReallyQuiet yes" instead of
// keeping the quieter level.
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
