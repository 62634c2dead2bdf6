// tests/agents/uap_suite_test.cpp -- the classifier against the test cases
// that uap-core ships beside its rules: every user agent, system and device
// case must come out as the file states it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "agents/agents.h"
#include "agents/yaml_list.h"

namespace {

const char *const uap_dir = "/usr/share/uap-core";

// stat follows symbolic links, so a link to a regular file counts; a missing path or a directory
// gives false.
bool have_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// failed counts every failing case, while first_failures keeps the text of at most 40 of them, so
// a broken rule set still prints a readable message.
struct suite_result {
    unsigned long cases = 0, failed = 0;
    std::string first_failures;
};

// Compares the listed keys of every case of file with what get() names.
template <typename Get>
suite_result run_suite(const std::string &file, const char *const *keys, int nkeys, Get get)
{
    // The one static item is refilled for each case, so whatever must outlast a pass of the loop
    // is copied into std::string first.
    suite_result res;
    yaml_list_reader in;
    static yaml_item item;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function returns a result.
    EXPECT_EQ(yaml_list_open(&in, file.c_str()), 0) << file;
    int got;
    while ((got = yaml_list_next(&in, &item)) == 1) {
        const char *ua = yaml_item_value(&item, "user_agent_string");
        // A case without an agent string is passed over uncounted, so it also does not help to
        // reach the callers' minimum.
        if (ua == nullptr)
            continue;
        agent_class c;
        classify_agent(ua, strlen(ua), &c);
        res.cases++;
        std::string diff;
        for (int k = 0; k < nkeys; k++) {
            const char *want = yaml_item_value(&item, keys[k]);
            const char *have = get(c, k);
            // A key the case leaves out demands an empty name: with only family and major listed,
            // a minor of "2" is a failure.
            if (want == nullptr)
                want = "";
            if (strcmp(want, have) != 0)
                diff += std::string(" ") + keys[k] + ": want '" + want + "' got '" + have + "'";
        }
        if (!diff.empty()) {
            res.failed++;
            if (res.failed <= 40)
                res.first_failures += std::string(ua) + "\n   " + diff + "\n";
        }
    }
    // The loop ends on anything but 1; 0 is the regular end, so another value means that reading
    // stopped early.
    EXPECT_EQ(got, 0) << file << " damaged at line " << in.line;
    yaml_list_close(&in);
    return res;
}

class UapSuite : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, then with no
        // rules loaded by this test.
        if (!have_file(std::string(uap_dir) + "/regexes.yaml"))
            GTEST_SKIP() << "uap-core is not installed (" << uap_dir
                         << "): the classifier's test cases are skipped";
        unsigned long line;
        ASSERT_EQ(load_agent_rules(agent_rules_default, &line), RULES_OK) << line;
    }
    void TearDown() override { free_agent_rules(); }
};

TEST_F(UapSuite, UserAgents)
{
    static const char *const keys[] = {"family", "major", "minor", "patch"};
    suite_result r = run_suite(std::string(uap_dir) + "/tests/test_ua.yaml", keys, 4,
                               [](const agent_class &c, int k) {
                                   // Index k picks from both lists, so v must keep the order of
                                   // keys: k = 1 compares "major" with c.major.
                                   const char *v[] = {c.family, c.major, c.minor, c.patch};
                                   return v[k];
                               });
    // Without a lower bound, a file yielding no cases would pass with zero failures.
    EXPECT_GT(r.cases, 1000u);
    EXPECT_EQ(r.failed, 0u) << r.first_failures;
}

TEST_F(UapSuite, Systems)
{
    static const char *const keys[] = {"family", "major", "minor", "patch", "patch_minor"};
    suite_result r = run_suite(std::string(uap_dir) + "/tests/test_os.yaml", keys, 5,
                               [](const agent_class &c, int k) {
                                   // The file calls the system's name "family" too, so here that
                                   // key is held against c.os.
                                   const char *v[] = {c.os, c.os_major, c.os_minor, c.os_patch,
                                                      c.os_patch_minor};
                                   return v[k];
                               });
    EXPECT_GT(r.cases, 400u);
    EXPECT_EQ(r.failed, 0u) << r.first_failures;
}

TEST_F(UapSuite, Devices)
{
    static const char *const keys[] = {"family", "brand", "model"};
    suite_result r = run_suite(std::string(uap_dir) + "/tests/test_device.yaml", keys, 3,
                               [](const agent_class &c, int k) {
                                   // Here "family" means the device name, not the browser's
                                   // c.family.
                                   const char *v[] = {c.device, c.brand, c.model};
                                   return v[k];
                               });
    EXPECT_GT(r.cases, 10000u);
    EXPECT_EQ(r.failed, 0u) << r.first_failures;
}

} // namespace
