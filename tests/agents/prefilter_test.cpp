// tests/agents/prefilter_test.cpp -- the words an agent must hold for a
// rule to match, and the naming that tries only the rules whose words it
// holds, where they stand: the same names as trying every rule everywhere,
// in any thread, and at a bounded cost for a crafted agent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "agents/agents.h"
#include "agents/literals.h"
#include "agents/rules.h"
#include "agents/yaml_list.h"

namespace {

// What a regex needs, as text: its sets joined by " & ", the words of a set
// by "|", each word with "@" and the most characters a match holds before
// it ("far" for any number).
std::string need_text(const char *regex)
{
    static literal_need need;
    required_literals(regex, &need);
    std::string s;
    for (int i = 0; i < need.n; i++) {
        if (i > 0)
            s += " & ";
        for (int k = 0; k < need.set[i].n; k++) {
            if (k > 0)
                s += "|";
            s += need.set[i].word[k];
            s += "@";
            unsigned b = need.set[i].before[k];
            s += b == LITERAL_FAR ? std::string("far") : std::to_string(b);
        }
    }
    return s;
}

TEST(RequiredLiterals, RunsBranchesAndWhereTheyStand)
{
    std::string many = "(";
    for (int i = 0; i < LITERAL_WORDS + 1; i++)
        many += (i ? "|w" : "w") + std::to_string(i);
    many += ")";
    static const struct {
        std::string regex, need;
    } cases[] = {
        {"abc", "abc@0"},
        {"AbC", "abc@0"},                         // compared in lower case
        {"ab?c", "a@0 & c@2"},                    // "b" may be missing
        {"a{3}b", "a@0 & b@3"},                   // "a" may repeat: "ab" need not be there
        {"(Foo|Bar)Baz", "baz@3 & foo@0|bar@0"},  // the fewer words first
        {"x(a|)y", "x@0 & y@2"},                  // a branch of nothing needs nothing
        {"(a)?b", "b@1"},
        {"^.{0,200}?Bot", "bot@200"},
        {"a.*b", "a@0 & b@far"},
        {"(?:ab){2,}c", "ab@0 & c@far"},
        {"(?=abc)d", "d@0"},                      // a lookahead matches nothing
        {"a\\.b\\/c", "a.b/c@0"},
        {"a\\db\\b", "a@0 & b@2"},
        {"[abc]+x", "x@far"},
        {"[]a]yz", "yz@1"},
        {"; {0,2}(M030|m9)(?: Build|\\) AppleWebKit)",
         " build@7|) applewebkit@7 & m030@3|m9@3 & ;@0"},
        {"a|b", "a@0|b@0"},
        {"x{", "x{@0"},                           // a "{" that opens no quantifier
        {"x{a", "x{a@0"},
        {"x{,3}y", ""},                           // a quantifier to newer PCRE2s
        {"x{1a}", ""},
        {"ab\xc3\xa9" "cd", "ab@0 & cd@4"},      // no word holds a byte of another case
        {"a|", ""},
        {"\\Qabc", ""},                           // what the reader does not know gives nothing
        {"(?i)abc", ""},
        {"a\\x41", ""},
        {"(a", ""},
        {"*a", ""},
        {"((((((((((a))))))))))", ""},            // too deep
        {many, ""},                               // too many branches
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.regex);
        EXPECT_EQ(need_text(c.regex.c_str()), c.need);
    }
}

const char *const uap_rules = "/usr/share/uap-core/regexes.yaml";

bool have_uap()
{
    struct stat st;
    return stat(uap_rules, &st) == 0 && S_ISREG(st.st_mode);
}

// Every name the rules gave, as one line.
std::string names_of(const agent_class &c)
{
    const char *const f[] = {c.family, c.major,  c.minor,          c.patch,  c.patch_minor,
                             c.os,     c.os_major, c.os_minor,     c.os_patch, c.os_patch_minor,
                             c.device, c.brand,  c.model};
    std::string s;
    for (const char *x : f)
        s += std::string(x) + "|";
    return s;
}

// Agents of uap-core's test files (every third one, to keep the test short),
// then each of those again behind 300 other characters and before a long
// tail, so that the places of the words are used too.
std::vector<std::string> test_agents()
{
    std::vector<std::string> agents;
    static const char *const files[] = {"/usr/share/uap-core/tests/test_ua.yaml",
                                        "/usr/share/uap-core/tests/test_os.yaml",
                                        "/usr/share/uap-core/tests/test_device.yaml"};
    static yaml_item item;
    for (const char *f : files) {
        yaml_list_reader in;
        if (yaml_list_open(&in, f) != 0)
            continue;
        for (int i = 0; yaml_list_next(&in, &item) == 1; i++) {
            const char *ua = yaml_item_value(&item, "user_agent_string");
            if (ua != nullptr && i % 3 == 0)
                agents.push_back(ua);
        }
        yaml_list_close(&in);
    }
    std::string tail;
    for (int i = 0; i < 30; i++)
        tail += "; Build/ Mozilla ";
    size_t n = agents.size();
    for (size_t i = 0; i < n; i += 2) {
        agents.push_back(std::string(300, 'x') + agents[i]);
        agents.push_back(agents[i] + tail);
    }
    return agents;
}

struct UapRules : testing::Test {
    void SetUp() override
    {
        if (!have_uap())
            GTEST_SKIP() << "uap-core is not installed (" << uap_rules << ")";
        unsigned long line;
        ASSERT_EQ(load_agent_rules(uap_rules, &line), RULES_OK) << line;
    }
    void TearDown() override
    {
        prefilter_on = 1;
        list_budget = LIST_BUDGET_DEFAULT;
        free_agent_rules();
    }
    static constexpr uint64_t LIST_BUDGET_DEFAULT = 262144;
};

TEST_F(UapRules, PrefilterNamesAsEveryRuleTriedEverywhere)
{
    ASSERT_EQ(list_budget, LIST_BUDGET_DEFAULT);
    std::vector<std::string> agents = test_agents();
    ASSERT_GT(agents.size(), 10000u);
    agent_class with, without, budgeted;
    size_t differ = 0;
    for (const std::string &a : agents) {
        list_budget = UINT64_MAX;
        prefilter_on = 1;
        ASSERT_EQ(classify_agent(a.data(), a.size(), &with), 0);
        prefilter_on = 0;
        ASSERT_EQ(classify_agent(a.data(), a.size(), &without), 0);
        list_budget = LIST_BUDGET_DEFAULT;  // and the budget is far from any of them
        prefilter_on = 1;
        ASSERT_EQ(classify_agent(a.data(), a.size(), &budgeted), 0);
        std::string want = names_of(without);
        if (names_of(with) != want || names_of(budgeted) != want) {
            if (++differ <= 5)
                ADD_FAILURE() << a << "\n  every rule: " << want << "\n  prefilter:  "
                              << names_of(with) << "\n  budgeted:   " << names_of(budgeted);
        }
    }
    EXPECT_EQ(differ, 0u);
}

TEST_F(UapRules, ThreadsNameAtOnceAsOneThreadDoes)
{
    std::vector<std::string> agents = test_agents();
    agents.resize(3000);
    std::vector<std::string> want(agents.size());
    for (size_t i = 0; i < agents.size(); i++) {
        agent_class c;
        classify_agent(agents[i].data(), agents[i].size(), &c);
        want[i] = names_of(c);
    }
    std::vector<std::vector<std::string>> got(4, std::vector<std::string>(agents.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < agents.size(); k++) {
                size_t i = (k * 7 + (size_t)t * 101) % agents.size();  // each in its own order
                agent_class c;
                classify_agent(agents[i].data(), agents[i].size(), &c);
                got[t][i] = names_of(c);
            }
        });
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < 4; t++)
        EXPECT_TRUE(got[t] == want) << "thread " << t;
}

TEST_F(UapRules, CraftedAgentCostsItsBudgetAtMost)
{
    // Thousands of characters made of what many rules look for: the rules
    // are tried only where their words stand, and a list whose budget runs
    // out names the agent "Other".
    static const char *const parts[] = {"spider ", "Mozilla/5.0 Android GSA/", "MSIE Xbox",
                                        "; Build/", "crawl"};
    for (const char *p : parts) {
        SCOPED_TRACE(p);
        std::string agent;
        while (agent.size() < 4000)
            agent += p;
        agent.resize(4000);
        agent_class first, again;
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(classify_agent(agent.data(), agent.size(), &first), 0);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(secs, 0.1);  // about 0.3 ms in a Release build, a good deal more under sanitizers
        classify_agent(agent.data(), agent.size(), &again);
        EXPECT_EQ(names_of(first), names_of(again));  // what the budget cuts, it cuts the same way
    }
}

}  // namespace
