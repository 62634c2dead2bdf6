// tests/agents/rules_test.cpp -- loading rule files of the project's own and
// naming agents with them: damaged files refused with their line, and the
// template, fallback and flag rules the classifier follows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "agents/agents.h"
#include "support/in_child.h"
#include "support/run_program.h"

namespace {

struct RulesFile : testing::Test {
    temp_dir dir;
    std::string write(const std::string &text)
    {
        std::string path = dir.path + "/regexes.yaml";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void TearDown() override { free_agent_rules(); }
};

TEST_F(RulesFile, DamagedFilesAreRefusedWithTheirLine)
{
    static const struct {
        const char *name, *text;
        unsigned long line;  // 0: any line
    } cases[] = {
        {"empty file", "", 0},
        {"no rule at all", "user_agent_parsers: []\n", 0},
        {"root is a list", "- regex: 'a'\n", 0},
        {"list of texts", "user_agent_parsers:\n  - 'a'\n", 2},
        {"rule without regex", "user_agent_parsers:\n  - regex: 'a'\n  - family_replacement: 'b'\n", 3},
        {"empty regex", "os_parsers:\n  - regex: ''\n", 2},
        {"regex PCRE2 refuses", "user_agent_parsers:\n  - regex: 'a'\n  - regex: '(a'\n", 3},
        {"unknown flag", "device_parsers:\n  - regex: 'a'\n    regex_flag: 'x'\n", 2},
        {"nested value", "user_agent_parsers:\n  - regex: 'a'\n    family_replacement: [b]\n", 3},
        {"not YAML", "user_agent_parsers:\n  - regex: 'a\n", 0},
        {"an alias", "user_agent_parsers:\n  - &r regex: 'a'\n  - *r\n", 0},
        {"a second document", "os_parsers:\n  - regex: 'a'\n---\nos_parsers:\n  - regex: 'b'\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long line = 99;
        EXPECT_EQ(load_agent_rules(write(c.text).c_str(), &line), RULES_DAMAGED);
        EXPECT_EQ(agent_rules_loaded(), 0);
        if (c.line != 0) {
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST_F(RulesFile, MissingFileFifoAndDirectoryCannotBeOpened)
{
    unsigned long line;
    EXPECT_EQ(load_agent_rules((dir.path + "/none.yaml").c_str(), &line), RULES_NO_FILE);
    EXPECT_EQ(load_agent_rules(dir.path.c_str(), &line), RULES_NO_FILE);
    std::string fifo = dir.path + "/fifo.yaml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(load_agent_rules(fifo.c_str(), &line), RULES_NO_FILE);  // and does not hang
}

TEST_F(RulesFile, FailedLoadDropsTheRulesLoadedBefore)
{
    unsigned long line;
    ASSERT_EQ(load_agent_rules(write("user_agent_parsers:\n  - regex: '(Lynx)/(\\d+)'\n").c_str(),
                               &line),
              RULES_OK);
    EXPECT_EQ(load_agent_rules(write("user_agent_parsers:\n  - regex: '('\n").c_str(), &line),
              RULES_DAMAGED);
    agent_class c;
    classify_agent("Lynx/2", 6, &c);
    EXPECT_STREQ(c.family, "Other");
}

// A small rules file of every kind of rule; unknown lists and keys pass.
const char *const small_rules = R"(user_agent_parsers:
  - regex: '(Nothing)?Bot X'
  - regex: '(Bot) X'
    family_replacement: 'Robot $1 of $2$9 '
  - regex: '(Lynx)/(\d+)\.(\d+)(?:\.(\d+)|)'
    future_key: 'passed over'
  - regex: 'Mosaic/(\d+)'
    family_replacement: 'Mosaic'
    v1_replacement: 'v$1'
os_parsers:
  - regex: '(Linux) (\d+)\.(\d+)'
    os_v1_replacement: '  $2 '
device_parsers:
  - regex: '(crawler)'
    regex_flag: 'i'
    device_replacement: 'Spider'
    brand_replacement: 'Spider'
    model_replacement: 'Desktop'
  - regex: '(Phone) (\w+)'
    brand_replacement: 'Brand $2'
future_parsers:
  - regex: '('
)";

TEST_F(RulesFile, NamesFollowTemplatesGroupsAndFlags)
{
    unsigned long line;
    ASSERT_EQ(load_agent_rules(write(small_rules).c_str(), &line), RULES_OK) << line;
    EXPECT_EQ(agent_rules_loaded(), 1);
    static const struct {
        const char *agent, *family, *major, *minor, *patch, *os, *os_major, *device, *brand,
            *model;
    } cases[] = {
        // the first rule matches without a family: the next rule decides;
        // $2 is no group of it, $9 neither, and the blank at the end goes
        {"Bot X", "Robot Bot of", "", "", "", "Other", "", "Other", "", ""},
        {"Lynx/2.8.4 (Linux 2.6)", "Lynx", "2", "8", "4", "Linux", "2", "Other", "", ""},
        {"Lynx/2.8", "Lynx", "2", "8", "", "Other", "", "Other", "", ""},
        {"Mosaic/3", "Mosaic", "v3", "", "", "Other", "", "Other", "", ""},
        {"A CRAWLER", "Other", "", "", "", "Other", "", "Spider", "Spider", "Desktop"},
        {"Phone Z1", "Other", "", "", "", "Other", "", "Phone", "Brand Z1", "Phone"},
        {"", "Other", "", "", "", "Other", "", "Other", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.agent);
        agent_class a;
        classify_agent(c.agent, strlen(c.agent), &a);
        EXPECT_STREQ(a.family, c.family);
        EXPECT_STREQ(a.major, c.major);
        EXPECT_STREQ(a.minor, c.minor);
        EXPECT_STREQ(a.patch, c.patch);
        EXPECT_STREQ(a.os, c.os);
        EXPECT_STREQ(a.os_major, c.os_major);
        EXPECT_STREQ(a.device, c.device);
        EXPECT_STREQ(a.brand, c.brand);
        EXPECT_STREQ(a.model, c.model);
    }
}

TEST_F(RulesFile, TextIsTakenWithItsLengthAndLongNamesAreCut)
{
    unsigned long line;
    ASSERT_EQ(load_agent_rules(write("user_agent_parsers:\n  - regex: '^(.+)/(\\d+)'\n").c_str(),
                               &line),
              RULES_OK);
    std::string agent = std::string(600, 'x') + "/7 and more";
    agent_class a;
    classify_agent(agent.c_str(), 602, &a);  // the text ends before " and more"
    EXPECT_EQ(strlen(a.family), (size_t)CLASS_TEXT_SIZE - 1);
    EXPECT_STREQ(a.major, "7");
    classify_agent("Lynx/1 and more", 4, &a);  // "Lynx": no "/"
    EXPECT_STREQ(a.family, "Other");
}

// A rule that backtracks without end on a crafted agent is cut off by the
// match limit: the match counts as none, the next rule decides, and the
// naming ends at once instead of holding the run. Named in a child under
// an alarm, so that a runaway match fails the test instead of hanging it.
TEST_F(RulesFile, RunawayMatchIsCutOffAndTheNextRuleDecides)
{
    unsigned long line;
    ASSERT_EQ(load_agent_rules(write("user_agent_parsers:\n"
                                     "  - regex: '^(a+)+$'\n"
                                     "    family_replacement: 'Runaway'\n"
                                     "  - regex: '(a)b'\n"
                                     "    family_replacement: 'Next'\n")
                                   .c_str(),
                               &line),
              RULES_OK);
    std::string agent = std::string(64, 'a') + "b";  // 2^64 ways to fail the first rule
    int st = exit_status_in_child(20, [&] {
        agent_class a;
        classify_agent(agent.c_str(), agent.size(), &a);
        return strcmp(a.family, "Next") == 0 ? 0 : 1;
    });
    EXPECT_EQ(st, 0) << (st == -1 ? "the match ran without limit" : "named otherwise than by the next rule");
}

} // namespace
