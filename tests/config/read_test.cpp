// tests/config/read_test.cpp -- reading whole configuration files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "config/config.h"
#include "config/config_support.h"
#include "lang/lang.h"
#include "support/run_program.h"
#include "tally/nlist.h"

namespace {

console read_captured(const std::string &path)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    get_config(path.c_str());
    console c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

// Writes content as a file in dir and reads it as a configuration file.
console read_text(const temp_dir &dir, const std::string &content)
{
    std::string path = dir.path + "/test.conf";
    write_file(path, content);
    return read_captured(path);
}

}  // namespace

TEST(ConfigRead, AppliesEveryLineInFileOrder)
{
    reset_settings();
    reset_lists();
    temp_dir dir;
    console c = read_text(dir,
                          "# statmill settings\n"
                          "\n"
                          "HideURL /a\n"
                          "TopSites 5\r\n"
                          "HideURL  /b  \r\n"
                          "  TopURLs 7\n"
                          "TopAgents 3");  // the last line needs no line feed
    EXPECT_EQ(list_text(hidden_urls), "/a|/b|");
    EXPECT_EQ(ntop_sites, 5);
    EXPECT_EQ(ntop_urls, 30);  // a line that begins with white space is passed over
    EXPECT_EQ(ntop_agents, 3);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "");
    reset_lists();
}

TEST(ConfigRead, FileReadTwiceAddsItsEntriesTwice)
{
    reset_settings();
    reset_lists();
    temp_dir dir;
    read_text(dir, "IgnoreSite a\nIgnoreSite b\n");
    read_captured(dir.path + "/test.conf");
    EXPECT_EQ(list_text(ignored_sites), "a|b|a|b|");
    reset_lists();
}

TEST(ConfigRead, UnknownKeywordNamesTheFile)
{
    reset_settings();
    reset_lists();
    temp_dir dir;
    console c = read_text(dir, "hidesite a\nHideSite b\n");
    EXPECT_EQ(c.out, std::string(msg_bad_key) + " 'hidesite' (" + dir.path + "/test.conf)\n");
    EXPECT_EQ(list_text(hidden_sites), "b|");
    reset_lists();
}

TEST(ConfigRead, LongLineIsReadInPartsOf4095)
{
    reset_settings();
    reset_lists();
    temp_dir dir;
    // line 1: a comment whose second part is a line of its own
    // line 2: a refused value whose second part, all letters, is a word that is no keyword
    // line 3: exactly 4095 characters, so its line feed makes an empty part
    // line 4: a refused value, named by its own line number
    std::string content = "#" + std::string(4094, 'x') + "HideSite tail\n" +
                          "HideURL " + std::string(5000 - 8, 'u') + "\n" +
                          "HTMLHead " + std::string(4095 - 9, 'h') + "\n" +
                          "HideAgent " + std::string(200, 'a') + "\n";
    console c = read_text(dir, content);
    std::string name = dir.path + "/test.conf";
    EXPECT_EQ(list_text(hidden_sites), "tail|");
    EXPECT_EQ(hidden_urls, nullptr);
    EXPECT_EQ(html_head, nullptr);
    EXPECT_EQ(hidden_agents, nullptr);
    EXPECT_EQ(c.err, std::string(msg_big_val) + " (" + name + ":2)\n" +
                         msg_big_val + " (" + name + ":3)\n" +
                         msg_big_val + " (" + name + ":4)\n");
    EXPECT_EQ(c.out, std::string(msg_bad_key) + " '" + std::string(5000 - 4095, 'u') + "' (" +
                         name + ")\n");
    reset_lists();
}

TEST(ConfigRead, NulByteEndsTheLineItIsIn)
{
    reset_settings();
    reset_lists();
    temp_dir dir;
    static const char text[] = "HideSite ab\0cd\nHideURL z\n\0\nHideAgent q\n";
    read_text(dir, std::string(text, sizeof text - 1));
    EXPECT_EQ(list_text(hidden_sites), "ab|");
    EXPECT_EQ(list_text(hidden_urls), "z|");
    EXPECT_EQ(list_text(hidden_agents), "q|");
    reset_lists();
}

TEST(ConfigRead, UnreadableFileReportedAndSettingsKept)
{
    temp_dir dir;
    const std::string names[] = {dir.path + "/missing.conf", dir.path};
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        reset_settings();
        reset_lists();
        ntop_sites = 5;
        console c = read_captured(name);
        EXPECT_EQ(c.err, std::string(msg_bad_conf) + " " + name + "\n");
        EXPECT_EQ(c.out, "");
        EXPECT_EQ(ntop_sites, 5);
        verbose = 0;
        c = read_captured(name);
        EXPECT_EQ(c.err, "");
    }
}

TEST(ConfigRead, ListOfAHundredThousandLinesLoadsInLinearTime)
{
    // Each entry goes on at the list's end at once: a list built by walking
    // to its end took 7.6 s for 100,000 lines, sixteen times what 25,000
    // took. Now four times as many lines take about four times as long (a
    // Release build loads 100,000 in some 20 ms).
    static const struct {
        const char *keyword;
        nlist **list;
    } cases[] = {
        {"HideURL", &hidden_urls},     {"IgnoreURL", &ignored_urls},
        {"GroupURL", &group_urls},     {"GroupSite", &group_sites},
        {"IndexAlias", &index_alias},  {"HTMLTail", &html_tail},
    };
    temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        double secs[2];
        const int sizes[2] = {25000, 100000};
        for (int k = 0; k < 2; k++) {
            std::string text;
            for (int i = 0; i < sizes[k]; i++)
                text += std::string(c.keyword) + " /e" + std::to_string(i) + "\n";
            std::string path = dir.path + "/long.conf";
            write_file(path, text);
            reset_settings();
            reset_lists();
            auto start = std::chrono::steady_clock::now();
            get_config(path.c_str());
            secs[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            int n = 0;
            const nlist *last = nullptr;
            for (const nlist *l = *c.list; l != nullptr; l = l->next, n++)
                last = l;
            ASSERT_EQ(n, sizes[k]);
            EXPECT_STREQ((*c.list)->string, "/e0");  // in file order
            EXPECT_STREQ((*c.list)->next->string, "/e1");
            EXPECT_EQ(std::string(last->string), "/e" + std::to_string(sizes[k] - 1));
        }
        EXPECT_LT(secs[1], 8 * secs[0] + 0.05) << secs[0] << " s for 25,000";
        EXPECT_LT(secs[1], 3.0);
    }
    reset_lists();
}
