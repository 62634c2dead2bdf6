// tests/persist/state_test.cpp -- the state file: saving and restoring a month.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "persist/state_files.h"

namespace {

using namespace persist_test;

// The month filled by hand in the round trip, as save_state must write it.
std::string expected_text()
{
    std::string month_sites = "a 0 1 0 1000\nb 0 1 1 1000\nabc 0 3 2 3000\n0 0 0 0 0\n";
    return with_end("1998 12 31 23 59 58\n"
           "5 3 3 1 1 1 5000\n"
           "1 4 7 3 31\n" +
           repeat("0 0 0 0\n", 30) + "5 3 5000 2\n" +
           repeat("0 0 0\n", 23) + "5 3 5000\n" +
           "0\n0\n0\n3\n" + repeat("0\n", 16) + "2\n" + repeat("0\n", 15) + "1 4 2\n" +
           month_sites +
           "abc 0 3 2 3000\n0 0 0 0 0\n"
           "/x\n0 5 0 5000\n0\n0 0 0 0\n"
           "- (Direct Request)\n0 5\n0\n0 0\n"
           "Mozilla/4.04 [en]\n0 5\n0\n0 0\n"
           "[logs]\n"
           "00000000000000ab 100 5000 20 fedcba9876543210 60 access.log.1\n"
           "0123456789abcdef 4096 70000 300 0000000000000001 4096 access?log\n");
}

// The positions of two logs, as the reader leaves them.
void fill_positions()
{
    log_position a = {0x0123456789abcdefULL, 4096, 70000, 300, 1, 4096, "access\nlog", 1};
    log_position b = {0xabULL, 100, 5000, 20, 0xfedcba9876543210ULL, 60, "access.log.1", 1};
    keep_log_position(&a, -1);
    keep_log_position(&b, -1);
}

TEST_F(StateFile, RoundTripOfAHandFilledMonth)
{
    cur_year = 1998, cur_month = 12, cur_day = 31, cur_hour = 23, cur_min = 59, cur_sec = 58;
    t_hit = 5, t_file = 3, t_site = 3, t_url = 1, t_ref = 1, t_agent = 1, t_xfer = 5000;
    dt_site = 1, ht_hit = 4, mh_hit = 7, f_day = 3, l_day = 31;
    tm_hit[30] = 5, tm_file[30] = 3, tm_xfer[30] = 5000, tm_site[30] = 2;
    th_hit[23] = 5, th_file[23] = 3, th_xfer[23] = 5000;
    response[3].count = 3, response[20].count = 2, response[36].count = 1;
    response[37].count = 4;  // code 505 rides on the line of code 504
    put_hnode("abc", NODE_NORMAL, 3, 2, 3000, &ul_bogus, &sm_htab);  // bucket 98
    put_hnode("b", NODE_NORMAL, 1, 1, 1000, &ul_bogus, &sm_htab);    // bucket 98, chain head
    put_hnode("a", NODE_NORMAL, 1, 0, 1000, &ul_bogus, &sm_htab);    // bucket 97
    put_hnode("abc", NODE_NORMAL, 3, 2, 3000, &ul_bogus, &sd_htab);
    put_unode("/x", NODE_NORMAL, 5, 5000, &ul_bogus, &um_htab);
    char ref[32] = "-";
    put_rnode(ref, NODE_NORMAL, 5, &ul_bogus, &rm_htab);
    put_anode("Mozilla/4.04 [en]", NODE_NORMAL, 5, &ul_bogus, &am_htab);
    fill_positions();
    save_state();
    ASSERT_EQ(read_file(path), expected_text());

    reset_run();  // the next run
    verbose = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(restore(expected_text()), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Reading previous run data..: 31-Dec-1998 23:59:58\n");
    EXPECT_STREQ(cur_tstamp, "19981231235958");
    EXPECT_EQ(check_dup, 0) << "a file with sections: the logs' positions, not the time, tell";
    EXPECT_EQ(cur_month, 12);
    EXPECT_EQ(cur_sec, 58);
    EXPECT_EQ(t_hit, 5u);
    EXPECT_EQ(t_site, 3u);  // from the file, not from the restored nodes
    EXPECT_EQ(t_agent, 1u);
    EXPECT_EQ(t_xfer, 5000.0);
    EXPECT_EQ(dt_site, 1u);
    EXPECT_EQ(mh_hit, 7u);
    EXPECT_EQ(f_day, 3);
    EXPECT_EQ(l_day, 31);
    EXPECT_EQ(tm_site[30], 2u);
    EXPECT_EQ(tm_xfer[30], 5000.0);
    EXPECT_EQ(th_file[23], 3u);
    EXPECT_EQ(response[3].count, 3u);
    EXPECT_EQ(response[20].count, 2u);
    EXPECT_EQ(response[36].count, 1u);
    EXPECT_EQ(response[37].count, 4u);
    hnode *abc = find_hnode_linear(&sm_htab, "abc", NODE_NORMAL);
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->count, 3u);
    EXPECT_EQ(abc->files, 2u);
    EXPECT_EQ(abc->xfer, 3000.0);
    EXPECT_EQ(count_nodes(sd_htab), 1);
    EXPECT_EQ(find_node(um_htab, "/x")->xfer, 5000.0);
    EXPECT_EQ(find_node(rm_htab, "- (Direct Request)")->count, 5u);
    EXPECT_EQ(find_node(am_htab, "Mozilla/4.04 [en]")->count, 5u);

    ASSERT_EQ(log_position_count, 2);
    EXPECT_EQ(log_positions[0].fingerprint, 0xabULL);
    EXPECT_EQ(log_positions[0].bytes, 5000u);
    EXPECT_EQ(log_positions[0].check_len, 60u);
    EXPECT_STREQ(log_positions[1].name, "access?log");
    EXPECT_EQ(log_positions[1].check, 1u);

    // The chains walk as they did: bucket 98 still holds b before abc, and
    // the file written again is the same, node order included.
    ASSERT_NE(sm_htab.bucket[98], nullptr);
    EXPECT_STREQ(sm_htab.bucket[98]->string, "b");
    verbose = 1;
    save_state();
    EXPECT_EQ(read_file(path), expected_text());
}

TEST_F(StateFile, RestoresNodesWhole)
{
    std::string host64(64, 'h'), ref256(256, 'r');
    add_nlist("*.de", &hidden_sites);
    std::string err = restore(state_head("1999 1 2 3 4 5", "9 9 7 2 1 0 100") +
                              "grp * 2 4 3 100\n"        // a group pattern with a blank
                              "hid 1 2 1 20\n"           // hidden with no hide list naming it
                              "x.de 0 1 1 1\n"           // normal, hidden by today's list
                              "big 0 1 1 5000000000\n"   // beyond 32 bits
                              " 0 1 0 10\n"              // the empty name
                              "a\tb 0 1 0 10\n"          // a tab in the name
                              + host64 + " 0 1 0 1\n" +  // as long as a site's name can be
                              "0 0 0 0 0\n0 0 0 0 0\n"
                              "/big\n0 1 0 6000000000\n/g *\n2 3 0 7\n0\n0 0 0 0\n" +
                              ref256 + "\n0 2\n0\n0 0\n0\n0 0\n" + empty_sections);
    EXPECT_EQ(err, "");
    EXPECT_EQ(t_site, 7u);
    EXPECT_EQ(t_url, 2u);
    hnode *grp = find_hnode_linear(&sm_htab, "grp *", NODE_GROUP);
    ASSERT_NE(grp, nullptr);
    EXPECT_EQ(grp->count, 4u);
    EXPECT_EQ(find_hnode_linear(&sm_htab, "grp *", NODE_NORMAL), nullptr);
    EXPECT_EQ(find_node(sm_htab, "hid")->flag, NODE_HIDDEN);
    EXPECT_EQ(find_node(sm_htab, "x.de")->flag, NODE_HIDDEN);
    EXPECT_EQ(find_node(sm_htab, "big")->xfer, 5000000000.0);
    EXPECT_NE(find_node(sm_htab, ""), nullptr);
    EXPECT_NE(find_node(sm_htab, "a\tb"), nullptr);
    EXPECT_NE(find_node(sm_htab, host64), nullptr);
    EXPECT_EQ(find_node(um_htab, "/big")->xfer, 6000000000.0);
    EXPECT_EQ(find_node(um_htab, "/g *")->flag, NODE_GROUP);
    ASSERT_NE(find_node(rm_htab, ref256), nullptr);
    EXPECT_EQ(find_node(rm_htab, ref256)->count, 2u);
}

TEST_F(StateFile, TableOfGroupEntriesAloneIsStoredWithoutThem)
{
    // Referrers switched off: only a group entry was counted, and t_ref stayed 0.
    cur_year = 1998, cur_month = 5, cur_day = 1;
    char pattern[32] = "*search*";
    put_rnode(pattern, NODE_GROUP, 3, &ul_bogus, &rm_htab);
    put_anode("Bot*", NODE_GROUP, 2, &ul_bogus, &am_htab);
    save_state();
    EXPECT_EQ(read_file(path),
              with_end(saved_head("1998 5 1 0 0 0") + empty_tables + empty_sections));
    clear_month();
    EXPECT_EQ(restore(read_file(path)), "");
    EXPECT_EQ(count_nodes(rm_htab), 0);
    EXPECT_EQ(count_nodes(am_htab), 0);
}

TEST_F(StateFile, FailedSaveKeepsThePreviousFile)
{
    // A directory in place of the file is refused; no temporary file is left.
    std::string sub = dir.path + "/state.d";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    state_fname = sub.c_str();
    verbose = 0;  // a lost state is told even with -Q
    testing::internal::CaptureStderr();
    save_state();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Unable to save current run data\n");
    size_t entries = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path))
        entries += e.path().filename() != "state.d";
    EXPECT_EQ(entries, 0u) << "no temporary file is left behind";
}

TEST_F(StateFile, MissingFileRestoresNothing)
{
    // A progress message: the first run of a daily job has nothing to warn of.
    static const struct {
        int verbose;
        const char *out;
    } cases[] = {{2, "Previous run data not found...\n"}, {1, ""}};
    for (const auto &c : cases) {
        verbose = c.verbose;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        restore_state();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
    EXPECT_EQ(check_dup, 0);
    EXPECT_STREQ(cur_tstamp, "00000000000000");
}

}  // namespace
