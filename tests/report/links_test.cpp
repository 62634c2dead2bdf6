// Every link and image of the pages written for the sample log points at a
// file that exists or at an anchor on the same page.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/run_program.h"

TEST(PageLinks, EveryHrefAndSrcOfTheSampleReportResolves)
{
    std::string log = read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log");
    ASSERT_FALSE(log.empty());
    run_options opt;
    opt.input = log;
    run_result r = run_program(STATMILL_BIN, {"-q", "-n", "www.example.org"}, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.files.count("index.html"));

    const std::regex ref("(HREF|SRC)=\"([^\"]*)\"");
    const std::regex anchor("<A NAME=\"([^\"]*)\">");
    int local = 0;
    for (const auto &f : r.files) {
        if (f.first.size() < 5 || f.first.substr(f.first.size() - 5) != ".html")
            continue;
        std::set<std::string> anchors;
        for (std::sregex_iterator a(f.second.begin(), f.second.end(), anchor), end; a != end; ++a)
            anchors.insert((*a)[1]);
        for (std::sregex_iterator m(f.second.begin(), f.second.end(), ref), end; m != end; ++m) {
            std::string target = (*m)[2];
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
