// tests/tally/kinds_test.cpp -- the tables of browsers, systems, robots and
// URLs not found: counting, cutting, hiding, chain order and the referrer
// that led to a URL most often.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "tally/counters.h"
#include "support/tables.h"
#include "tally/kinds.h"
#include "tally/nlist.h"

namespace {

// The tables and name lists are globals shared by the tests, so they are emptied on both sides of
// each one: nodes left by an earlier test would change the totals and chain orders expected here,
// and a leftover hiding pattern could change a flag.
struct Kinds : testing::Test {
    void SetUp() override
    {
        reset_settings();
        reset_lists();
        clear_month();
    }
    void TearDown() override
    {
        clear_month();
        reset_lists();
    }
};

TEST_F(Kinds, NamesAddUpAndCountOnceEach)
{
    // The two "Chrome 32" calls must land in one node, their numbers summed: count 1 + 2 = 3,
    // files 1 + 0 = 1, xfer 100 + 50 = 150. With "Firefox 27" that makes a total of 2, since total
    // counts names and not calls.
    ASSERT_EQ(put_knode("Chrome 32", 9, 0, 1, 1, 100, &br_htab), 0);
    ASSERT_EQ(put_knode("Chrome 32", 9, 0, 2, 0, 50, &br_htab), 0);
    ASSERT_EQ(put_knode("Firefox 27", 10, 0, 1, 0, 0, &br_htab), 0);
    EXPECT_EQ(br_htab.total, 2u);
    knode *c = get_knode("Chrome 32", 9, 0, &br_htab);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 3u);
    EXPECT_EQ(c->files, 1u);
    EXPECT_EQ(c->xfer, 150.0);
    EXPECT_EQ(br_htab.total, 2u);  // found, not made again
}

TEST_F(Kinds, LongNamesAreCutToTheirCapacity)
{
    std::string name(KNODE_CAP + 40, 'x');
    // The name is 40 characters too long and the next call passes just its first KNODE_CAP
    // characters. Both must reach the same node, so the lookup has to work on the cut name;
    // comparing the full one would leave two nodes.
    ASSERT_EQ(put_knode(name.c_str(), name.size(), 0, 1, 0, 0, &bot_htab), 0);
    ASSERT_EQ(put_knode(name.c_str(), KNODE_CAP, 0, 1, 0, 0, &bot_htab), 0);
    EXPECT_EQ(bot_htab.total, 1u);
    EXPECT_EQ(chain_names(bot_htab), std::vector<std::string>{std::string(KNODE_CAP, 'x')});
    std::string url(FNODE_CAP + 1, '/');
    ASSERT_NE(put_fnode(url.c_str(), url.size(), 1, &nf_htab), nullptr);
    EXPECT_EQ(chain_names(nf_htab)[0].size(), (size_t)FNODE_CAP);
}

TEST_F(Kinds, ChainsHoldTheNewestFirstInTheBucketOfTheNameHash)
{
    // "Aa" and "BB" share a bucket: the newer stands first.
    ASSERT_EQ(hash("Aa"), hash("BB"));
    put_knode("Aa", 2, 0, 1, 0, 0, &os_htab);
    put_knode("BB", 2, 0, 1, 0, 0, &os_htab);
    put_knode("abc", 3, 0, 1, 0, 0, &os_htab);
    // "abc" went in last yet comes last, because its bucket is walked after the one the other two
    // share. The expected order therefore depends on the hash as well as on insertion.
    EXPECT_EQ(chain_names(os_htab), (std::vector<std::string>{"BB", "Aa", "abc"}));
}

TEST_F(Kinds, HiddenUrlsAreCountedAndMarked)
{
    // The pattern is listed before the URLs are put, because put_fnode itself sets the flag from
    // hidden_urls.
    add_nlist("/secret*", &hidden_urls);
    fnode *a = put_fnode("/secret/x", 9, 1, &nf_htab);
    fnode *b = put_fnode("/open", 5, 1, &nf_htab);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->flag, NODE_HIDDEN);
    EXPECT_EQ(b->flag, NODE_NORMAL);
    EXPECT_EQ(nf_htab.total, 2u);
}

TEST_F(Kinds, TheReferrerOfMostHitsAndOfEqualOnesTheFirst)
{
    fnode *u = put_fnode("/gone", 5, 5, &nf_htab);
    fnode *v = put_fnode("/other", 6, 1, &nf_htab);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(top_fref(u), nullptr);  // no referrer yet
    static const struct { const char *ref; uint32_t n; } refs[] = {
        {"http://a.example/", 2}, {"http://b.example/", 3}, {"http://c.example/", 3},
    };
    // The counts are 2, 3 and 3, so a later referrer must have strictly more hits to displace an
    // earlier one.
    for (const auto &r : refs)
        ASSERT_EQ(put_fref(u, r.ref, strlen(r.ref), r.n, &nf_htab), 0);
    // The same text under another URL is another pair.
    ASSERT_EQ(put_fref(v, "http://c.example/", 17, 9, &nf_htab), 0);
    ASSERT_NE(top_fref(u), nullptr);
    EXPECT_STREQ(top_fref(u)->string, "http://b.example/");
    EXPECT_EQ(top_fref(u)->count, 3u);
    EXPECT_EQ(top_fref(v)->count, 9u);
    ASSERT_EQ(put_fref(u, "http://c.example/", 17, 1, &nf_htab), 0);
    EXPECT_STREQ(top_fref(u)->string, "http://c.example/");
}

TEST_F(Kinds, ClearMonthEmptiesTheTablesAndMovesTheGeneration)
{
    put_knode("Chrome 32", 9, 0, 1, 0, 0, &br_htab);
    fnode *u = put_fnode("/gone", 5, 1, &nf_htab);
    put_fref(u, "-", 1, 1, &nf_htab);
    uint32_t gen = knode_gen;
    clear_month();
    EXPECT_NE(knode_gen, gen);
    EXPECT_EQ(br_htab.total, 0u);
    EXPECT_EQ(nf_htab.total, 0u);
    EXPECT_TRUE(chain_names(br_htab).empty());
    EXPECT_TRUE(chain_names(nf_htab).empty());
    // The emptied index does not find the old pair.
    u = put_fnode("/gone", 5, 1, &nf_htab);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(top_fref(u), nullptr);
}

} // namespace
