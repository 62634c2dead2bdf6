// tests/persist/state_damage_test.cpp -- damaged, truncated and oversized state files.
#include "persist/state_files.h"

namespace {

using namespace persist_test;

const std::string one_site = "s.example 0 1 0 1\n0 0 0 0 0\n0 0 0 0 0\n0\n0 0 0 0\n0\n0 0\n0\n0 0\n";

TEST_F(StateFile, BadFirstLineMakesTheFileUnusable)
{
    static const char *const lines[] = {
        "1998 13 1 0 0 0", "1998 0 1 0 0 0",  "1998 12 0 0 0 0", "1998 12 32 0 0 0",
        "1998 12 1 24 0 0", "1998 12 1 -1 0 0", "1998 12 1 0 60 0", "1998 12 1 0 0 60",
        "99999 12 1 0 0 0", "1998 12 1",        "",                 "statmill state",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        SetUp();
        EXPECT_EQ(restore(state_head(line, "5 3 2 1 1 1 5000") + one_site), bad_data());
        EXPECT_EQ(check_dup, 0);
        EXPECT_STREQ(cur_tstamp, "00000000000000");
        EXPECT_EQ(cur_year + cur_month + cur_day + cur_hour + cur_min + cur_sec, 0);
        EXPECT_EQ(t_hit, 0u);
        EXPECT_EQ(count_nodes(sm_htab), 0);
    }
}

TEST_F(StateFile, BadNodeLinesAreSkippedAndTheRestIsRead)
{
    std::string err = restore(state_head("1998 12 31 23 59 58") +
                              "good1 0 1 0 1\n"
                              "onlyname\n"
                              "x 0 1\n"
                              "x 9 1 0 0\n"            // no such flag
                              "x 0 -1 0 0\n"
                              "x 0 1 0 abc\n"
                              "x 0 4294967296 0 0\n"
                              "x 0 1 0 1e999\n"
                              "\n"
                              "good2 0 2 0 2\n"
                              "0 0 0 0 0\n"
                              "0 0 0 0 0\n"
                              "/u1\n0 1\n"             // lacks its fields
                              "/u2\n0 1 0 5 junk\n"
                              "/u3\n0 1 0 5\n"
                              "0\n0 0 0 0\n"
                              "r1\n0 x\n"
                              "r2\n0 3\n"
                              "0\n0 0\n"
                              "ag\n0\n"
                              "0\n0 0\n");
    EXPECT_EQ(err, repeat(bad_data(), 12));
    EXPECT_EQ(check_dup, 1);
    EXPECT_EQ(count_nodes(sm_htab), 2);
    EXPECT_NE(find_node(sm_htab, "good2"), nullptr);
    EXPECT_EQ(count_nodes(um_htab), 1);
    EXPECT_NE(find_node(um_htab, "/u3"), nullptr);
    EXPECT_EQ(count_nodes(rm_htab), 1);
    EXPECT_EQ(find_node(rm_htab, "r2")->count, 3u);
    EXPECT_EQ(count_nodes(am_htab), 0);
}

TEST_F(StateFile, BadCounterNumberIsReportedAndStopsItsLine)
{
    std::string text = state_head("1998 12 31 23 59 58", "5 -3 2 1 1 1 5000");
    EXPECT_EQ(restore(text + empty_sections), bad_data());
    EXPECT_EQ(t_hit, 5u);
    EXPECT_EQ(t_file, 0u);  // the bad number and all after it keep their values
    EXPECT_EQ(t_xfer, 0.0);
    EXPECT_EQ(check_dup, 1);
}

TEST_F(StateFile, TruncatedFileKeepsWhatIsMissing)
{
    response[37].count = 9;
    EXPECT_EQ(restore("1998 12 31 23 59 58\n5 3 2\n"), "");
    EXPECT_STREQ(cur_tstamp, "19981231235958");
    EXPECT_EQ(check_dup, 1);
    EXPECT_EQ(t_hit, 5u);
    EXPECT_EQ(t_site, 2u);
    EXPECT_EQ(t_url, 0u);
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(response[37].count, 0u);

    SetUp();
    EXPECT_EQ(restore(""), "");  // empty: no record will be skipped, but the check is on
    EXPECT_STREQ(cur_tstamp, "00000000000000");
    EXPECT_EQ(check_dup, 1);
    EXPECT_EQ(cur_month, 0);
}

TEST_F(StateFile, OverlongLinesKeepNamesAndNumbersPaired)
{
    std::string long_url(5000, 'u');
    std::string err = restore(state_head("1998 12 31 23 59 58") +
                              std::string(5000, 'h') + " 0 1 0 1\n"  // its numbers are lost
                              "next.site 0 2 0 2\n"
                              "0 0 0 0 0\n0 0 0 0 0\n" +
                              long_url + "\n0 4 0 40\n"
                              "/next\n0 1 0 1\n"
                              "0\n0 0 0 0\n0\n0 0\n0\n0 0\n");
    EXPECT_EQ(err, bad_data() + "[new_unode] Warning: String exceeds storage size\n");
    EXPECT_EQ(count_nodes(sm_htab), 1);
    EXPECT_NE(find_node(sm_htab, "next.site"), nullptr);
    EXPECT_EQ(find_node(um_htab, long_url.substr(0, 128))->count, 4u);
    EXPECT_EQ(find_node(um_htab, "/next")->count, 1u);
}

}  // namespace
