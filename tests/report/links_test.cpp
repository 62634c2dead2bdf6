// Every link and image of the pages written for the sample log points at a
// file that exists or at an anchor on the same page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"

// The quoted values that follow each occurrence of key (which ends in a quote).
static std::vector<std::string> quoted_after(const std::string &page, const std::string &key)
{
    std::vector<std::string> values;
    for (size_t p = page.find(key); p != std::string::npos; p = page.find(key, p)) {
        p += key.size();
        size_t end = page.find('"', p);
        if (end == std::string::npos)
            break;
        values.push_back(page.substr(p, end - p));
    }
    return values;
}

TEST(PageLinks, EveryHrefAndSrcOfTheSampleReportResolves)
{
    std::string log = read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log");
    ASSERT_FALSE(log.empty());
    run_options opt;
    opt.input = log;
    run_result r = run_program(STATMILL_BIN, {"-q", "-n", "www.example.org"}, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.files.count("index.html"));

    int local = 0;
    for (const auto &f : r.files) {
        if (f.first.size() < 5 || f.first.substr(f.first.size() - 5) != ".html")
            continue;
        std::set<std::string> anchors;
        for (const std::string &a : quoted_after(f.second, "<A NAME=\""))
            anchors.insert(a);
        std::vector<std::string> targets = quoted_after(f.second, "HREF=\"");
        for (const std::string &src : quoted_after(f.second, "SRC=\""))
            targets.push_back(src);
        for (const std::string &target : targets) {
            if (target.find("://") != std::string::npos)
                continue;  // the site's own URLs, referrers and the home page
            local++;
            SCOPED_TRACE(f.first + ": " + target);
            if (target[0] == '#')
                EXPECT_TRUE(anchors.count(target.substr(1)));
            else
                EXPECT_TRUE(r.files.count(target));
        }
    }
    EXPECT_GT(local, 10);
}
