// Month counters: the resets and the response-code rows.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"
#include "support/tables.h"

namespace {

// Checks the mapping both ways, code to row and row to code, so a row added or moved on one side
// alone fails here.
TEST(RespRow, EveryCodeWithARowAndSomeWithout)
{
    // Indexed by row, and not in numeric order: 505 is row 37 and 307 follows it as row 38. If
    // RESPONSE_ROWS grows without a new entry here, the tail fills with 0 and the loop fails,
    // since code 0 maps to row 0.
    static const int codes[RESPONSE_ROWS] = {
        0,   100, 101, 200, 201, 202, 203, 204, 205, 206, 300, 301, 302,
        303, 304, 305, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409,
        410, 411, 412, 413, 414, 415, 500, 501, 502, 503, 504, 505,
        307, 308, 416, 417, 421, 422, 426, 428, 429, 431, 444, 451, 499, 511,
    };
    // Starts at 1 because row 0 is shared by all codes without a row and has no code of its own to
    // map back to.
    for (int row = 1; row < RESPONSE_ROWS; row++) {
        SCOPED_TRACE(codes[row]);
        EXPECT_EQ(resp_row(codes[row]), row);
        EXPECT_EQ(resp_code_of_row(row), codes[row]);
    }
    // Neighbours of known codes, gaps inside the ranges such as 306 and 418, and a negative value.
    static const int none[] = {999, 0, 199, 99, 102, 207, 299, 306, 309, 418, 498, 506, 512, 600, -200};
    for (int code : none) {
        SCOPED_TRACE(code);
        EXPECT_EQ(resp_row(code), 0);
    }
    EXPECT_EQ(resp_code_of_row(0), 0);
    EXPECT_EQ(resp_code_of_row(RESPONSE_ROWS), 0);
    EXPECT_EQ(resp_code_of_row(-1), 0);
}

// Gives the counters nonzero values, so a reset that skips one shows up. ht_hit and dt_site are
// set too, because the tests check that they survive.
void dirty_month()
{
    for (auto &r : response) r.count = 7;
    for (int i = 0; i < 31; i++) { tm_hit[i] = tm_file[i] = tm_site[i] = 3; tm_xfer[i] = 3.5; }
    for (int i = 0; i < 24; i++) { th_hit[i] = th_file[i] = 4; th_xfer[i] = 4.5; }
    t_hit = t_file = t_site = t_url = t_ref = t_agent = 9;
    t_xfer = 9.5;
    mh_hit = 11;
    f_day = 5;
    l_day = 28;
    ht_hit = 13;
    dt_site = 17;
}

TEST(InitCounters, ZeroesTheMonthButNotTheWorkingCounters)
{
    reset_settings();
    dirty_month();
    init_counters();
    for (int i = 0; i < RESPONSE_ROWS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(response[i].count, 0u);
        EXPECT_STREQ(response[i].desc, response_desc[i]);
    }
    for (int i = 0; i < 31; i++)
        EXPECT_TRUE(tm_hit[i] == 0 && tm_file[i] == 0 && tm_site[i] == 0 && tm_xfer[i] == 0.0) << i;
    for (int i = 0; i < 24; i++)
        EXPECT_TRUE(th_hit[i] == 0 && th_file[i] == 0 && th_xfer[i] == 0.0) << i;
    EXPECT_EQ(t_hit + t_file + t_site + t_url + t_ref + t_agent + mh_hit, 0u);
    EXPECT_EQ(t_xfer, 0.0);
    // The day marks restart at 1, not 0.
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(l_day, 1);
    EXPECT_EQ(ht_hit, 13u);
    EXPECT_EQ(dt_site, 17u);
}

TEST(ClearMonth, EmptiesTablesAndTopSlotsOfTablesSwitchedOn)
{
    reset_settings();
    reset_lists();
    tally_fail_alloc = 0;
    put_hnode("a", NODE_NORMAL, 1, 0, 0, &dt_site, &sd_htab);
    put_hnode("a", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab);
    put_unode("/", NODE_NORMAL, 1, 0, &t_url, &um_htab);
    // Must be a writable buffer with room to spare: put_rnode replaces the dash in place with a
    // longer text.
    char ref[32] = "-";
    put_rnode(ref, NODE_NORMAL, 1, &t_ref, &rm_htab);
    put_anode("ua", NODE_NORMAL, 1, &t_agent, &am_htab);
    // Comes after the puts, which count into dt_site themselves; this sets it to the 17 expected
    // below.
    dirty_month();

    // Each name is alone in its table, so the bucket's head is its node.
    hnode *sites[2] = {sm_htab.bucket[hash("a")], sm_htab.bucket[hash("a")]};
    unode *urls[2] = {um_htab.bucket[hash("/")], nullptr};
    top_sites = {sites, 2};
    // The slot holds a real node although the size is 0, so a clear that ignored the size would be
    // caught.
    top_urls = {urls, 0};  // switched off: no slots to touch
    ntop_sites = 2;
    ntop_urls = 0;

    clear_month();
    EXPECT_EQ(response[37].count, 0u);
    EXPECT_EQ(response[0].count, 0u);
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(ht_hit, 13u);
    EXPECT_EQ(dt_site, 17u);
    EXPECT_EQ(sites[0], nullptr);
    EXPECT_EQ(sites[1], nullptr);
    EXPECT_NE(urls[0], nullptr);
    for (int b = 0; b < MAXHASH; b++) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(!sd_htab.bucket[b] && !sm_htab.bucket[b] && !um_htab.bucket[b] &&
                    !rm_htab.bucket[b] && !am_htab.bucket[b]);
    }
    EXPECT_EQ(find_hnode_linear(&sm_htab, "a", NODE_NORMAL), nullptr);
    // The slots are arrays local to this test, so the globals must let go of them before it
    // returns.
    top_sites = {};
    top_urls = {};
    reset_settings();
}

}  // namespace
