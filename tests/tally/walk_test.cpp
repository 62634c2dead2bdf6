// The walk of a table: its walking order, chains followed sixteen at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "driver/reset.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"
#include "tally/walk.h"

static std::vector<const rnode *> plain_walk()
{
    std::vector<const rnode *> order;
    for (const rnode *head : rm_htab.bucket)
        for (const rnode *n = head; n != nullptr; n = n->next)
            order.push_back(n);
    return order;
}

static std::vector<const rnode *> lane_walk()
{
    std::vector<const rnode *> order;
    table_walk<rnode> w;
    walk_begin(&w, &rm_htab);
    for (const rnode *n; (n = walk_next(&w)) != nullptr;)
        order.push_back(n);
    EXPECT_EQ(walk_next(&w), nullptr);  // and stays at its end
    return order;
}

// Chains of very different lengths (empty, one node, hundreds), walked with
// room for the notes and without it.
TEST(TableWalk, VisitsInWalkingOrder)
{
    reset_settings();
    reset_lists();
    reset_run();
    std::mt19937 rng(77);
    static const int sizes[] = {0, 1, 17, 5000, 60000};
    for (int size : sizes) {
        del_rlist(&rm_htab);
        for (int i = 0; i < size; i++) {
            // names crowd some buckets: most share a short prefix and a few characters
            char name[32];
            snprintf(name, sizeof name, "%s%u", i % 3 ? "r" : "referrer-", (unsigned)(rng() % 40000));
            ASSERT_EQ(put_rnode(name, NODE_NORMAL, 1, &ul_bogus, &rm_htab), 0);
        }
        std::vector<const rnode *> want = plain_walk();
        EXPECT_EQ(lane_walk(), want) << size << " names";
        tally_fail_alloc = 1;
        for (walk_lane &lane : walk_lanes)  // room for two notes: longer chains fall back
            lane.cap = lane.nodes != nullptr && lane.cap >= 2 ? 2 : 0;
        std::vector<const rnode *> got = lane_walk();
        tally_fail_alloc = 0;
        EXPECT_EQ(got, want) << size << " names, no memory for the notes";
    }
}
