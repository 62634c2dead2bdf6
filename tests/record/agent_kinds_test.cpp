// tests/record/agent_kinds_test.cpp -- the table of agents already named:
// looked up by several threads at once, each agent named once, and the same
// names whichever thread asks first.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "agents/agents.h"
#include "record/agent_kinds.h"
#include "tally/kinds.h"

namespace {

// Agents of several families, versions and devices: each distinct.
std::vector<std::string> some_agents()
{
    static const char *const forms[] = {
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/%d.0.%d.1 Safari/537.36",
        "Mozilla/5.0 (Linux; Android %d; SM-G%03dF) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/99.0 Mobile Safari/537.36",
        "Mozilla/5.0 (X11; Linux x86_64; rv:%d.0) Gecko/20100101 Firefox/%d.0",
        "Mozilla/5.0 (compatible; Googlebot/2.%d; +http://www.google.com/bot.html) %d",
        "curl/7.%d.%d",
    };
    std::vector<std::string> agents;
    char buf[256];
    for (int i = 0; i < 600; i++) {
        snprintf(buf, sizeof buf, forms[i % 5], 40 + i / 5, i);
        agents.push_back(buf);
    }
    return agents;
}

std::string names_text(const kind_names *k)
{
    if (k == nullptr)
        return "<none>";
    return std::string(k->name[KIND_BROWSER]) + "|" + k->name[KIND_SYSTEM] + "|" +
           k->name[KIND_ROBOT] + "|" + std::to_string(k->robot);
}

}  // namespace

TEST(AgentKinds, ThreadsAtOnceNameEachAgentOnce)
{
    struct stat st;
    if (stat(agent_rules_default, &st) != 0)
        GTEST_SKIP() << "uap-core is not installed (" << agent_rules_default << ")";
    unsigned long line;
    ASSERT_EQ(load_agent_rules(agent_rules_default, &line), RULES_OK);
    clear_agent_kinds();
    std::vector<std::string> agents = some_agents();
    size_t named_before = agent_kinds_classified.load();

    enum { THREADS = 4 };
    std::vector<std::vector<std::string>> got(THREADS, std::vector<std::string>(agents.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++)
        threads.emplace_back([&, t] {
            kind_spill spill = {};
            for (size_t k = 0; k < agents.size(); k++) {
                // each thread in an order of its own, so that they meet new agents at once
                size_t i = t % 2 ? agents.size() - 1 - k : k;
                got[t][i] = names_text(kinds_of_agent(agents[i].data(), agents[i].size(), &spill));
            }
            EXPECT_EQ(spill.first, nullptr);  // the table had room for all
            free_kind_spill(&spill);
        });
    for (std::thread &th : threads)
        th.join();

    EXPECT_EQ(agent_kinds_classified.load() - named_before, agents.size());
    EXPECT_EQ(agent_kinds_held.load(), agents.size());
    kind_spill spill = {};
    for (size_t i = 0; i < agents.size(); i++) {
        SCOPED_TRACE(agents[i]);
        std::string want = names_text(kinds_of_agent(agents[i].data(), agents[i].size(), &spill));
        EXPECT_NE(want, "<none>");
        for (int t = 0; t < THREADS; t++)
            EXPECT_EQ(got[t][i], want) << "thread " << t;
    }
    EXPECT_EQ(names_text(kinds_of_agent(agents[3].data(), agents[3].size(), &spill)),
              "Googlebot 2|Other|Googlebot|1");
    EXPECT_EQ(agent_kinds_classified.load() - named_before, agents.size());  // asked again: known
    clear_agent_kinds();
    free_agent_rules();
}
