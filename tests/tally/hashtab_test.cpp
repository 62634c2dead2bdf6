// Tally tables: the bucket hash, the put rules, the walking order and the
// index that must find exactly the node a chain search finds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "driver/reset.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"
#include "tally/node_store.h"
#include "support/tables.h"

namespace {

// Checks the tally tables against simpler models of the same rules. A put call cuts the name to
// its capacity, hashes it, and either adds to the node it finds or puts a new one at the head of
// its bucket, raising the caller's counter for a new node that is no group. The tests see the
// outcome through the bucket heads, a linear chain search and the walking order. Tables, lists and
// counters are globals, so tests that use them call this function first; it also switches
// simulated allocation failure off.
void fresh()
{
    reset_settings();
    reset_lists();
    reset_run();
    tally_fail_alloc = 0;
}

const char *const big_warning = "Warning: String exceeds storage size\n";

// The hash multiplies by 31 and adds the next character, and the bucket is its low 11 bits. "abc"
// sums to 96354, which leaves 98 after 47 * 2048; the byte 0xE9 counts as -23, which gives 2048 -
// 23 = 2025.
TEST(Hash, BucketOfName)
{
    static const struct { const char *name; unsigned want; } cases[] = {
        {"", 0}, {"abc", 98}, {"\xE9", 2025}, {"a", 97},
        {"Aa", 2112 & 0x7FF}, {"BB", 2112 & 0x7FF},  // equal 32-bit sums
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hash(c.name), c.want);
    }
    // Only the first three characters count, so this is the bucket of "abc".
    EXPECT_EQ(hash_len("abcdef", 3), 98u);
}

// The bucket computed a character at a time, as the walking order is defined.
static unsigned bucket_one_by_one(const std::string &s)
{
    uint32_t h = 0;
    // The cast to signed char keeps the result the same on platforms where plain char is unsigned.
    for (char c : s)
        h = h * 31u + (uint32_t)(int32_t)(signed char)c;
    return h & 0x7FF;
}

TEST(Hash, BucketAgreesWithOneCharacterAtATime)
{
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 rng(31);
    for (int i = 0; i < 20000; i++) {
        // Lengths 0 to 299, and the bytes may include zero, which is why the length is passed
        // along.
        std::string s(rng() % 300, '\0');
        for (char &c : s)
            c = (char)(rng() % 256);  // high bytes are negative as signed char
        ASSERT_EQ(hash_len(s.data(), s.size()), bucket_one_by_one(s)) << "length " << s.size();
    }
}

// The first character alone decides. The replacement takes 19 bytes with its terminator and is
// written into the caller's array, which therefore has to be writable and large enough.
TEST(PutRnode, DashBecomesDirectRequestInCallersBuffer)
{
    fresh();
    char ref[32] = "-";
    EXPECT_EQ(put_rnode(ref, NODE_NORMAL, 1, &t_ref, &rm_htab), 0);
    EXPECT_STREQ(ref, "- (Direct Request)");
    char other[32] = "-anything";
    EXPECT_EQ(put_rnode(other, NODE_NORMAL, 1, &t_ref, &rm_htab), 0);
    EXPECT_STREQ(other, "- (Direct Request)");
    EXPECT_EQ(names_of(rm_htab), std::vector<std::string>{"- (Direct Request)"});
    EXPECT_EQ(t_ref, 1u);
    // Both calls landed on one node, which is why its count is 2 while t_ref is 1.
    EXPECT_EQ(rm_htab.bucket[hash("- (Direct Request)")]->count, 2u);
}

// A skipped name returns 0 like a stored one; 1 is kept for a failed allocation.
TEST(PutNode, DashUrlOrAgentAddsNothing)
{
    fresh();
    EXPECT_EQ(put_unode("-", NODE_NORMAL, 1, 100, &t_url, &um_htab), 0);
    EXPECT_EQ(put_unode("-x", NODE_GROUP, 1, 100, &ul_bogus, &um_htab), 0);
    EXPECT_EQ(put_anode("-", NODE_NORMAL, 1, &t_agent, &am_htab), 0);
    EXPECT_EQ(put_anode("-a", NODE_NORMAL, 1, &t_agent, &am_htab), 0);
    EXPECT_TRUE(names_of(um_htab).empty());
    EXPECT_TRUE(names_of(am_htab).empty());
    EXPECT_EQ(t_url + t_agent + ul_bogus, 0u);
    // Sites have no dash rule.
    EXPECT_EQ(put_hnode("-", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab), 0);
    EXPECT_EQ(t_site, 1u);
}

TEST(PutHnode, GroupAndOrdinaryEntryOfOneNameStayApart)
{
    fresh();
    // The amounts 10, 20, 40 and 80 have a different sum for each choice of them, so 90 and 60
    // below tell exactly which puts reached which node.
    put_hnode("*.com", NODE_GROUP, 1, 1, 10, &ul_bogus, &sm_htab);
    put_hnode("*.com", NODE_NORMAL, 1, 0, 20, &t_site, &sm_htab);
    put_hnode("*.com", NODE_HIDDEN, 1, 0, 40, &t_site, &sm_htab);  // lands on the ordinary one
    put_hnode("*.com", NODE_GROUP, 1, 1, 80, &ul_bogus, &sm_htab);
    ASSERT_EQ(names_of(sm_htab).size(), 2u);
    EXPECT_EQ(t_site, 1u);
    // New group nodes do not raise the counter they are given.
    EXPECT_EQ(ul_bogus, 0u);
    hnode *group = find_hnode_linear(&sm_htab, "*.com", NODE_GROUP);
    hnode *plain = find_hnode_linear(&sm_htab, "*.com", NODE_NORMAL);
    ASSERT_TRUE(group && plain && group != plain);
    EXPECT_EQ(group->flag, NODE_GROUP);
    EXPECT_EQ(plain->flag, NODE_NORMAL);
    EXPECT_EQ(group->count, 2u);
    EXPECT_EQ(group->files, 2u);
    EXPECT_EQ(group->xfer, 90.0);
    EXPECT_EQ(plain->count, 2u);
    EXPECT_EQ(plain->xfer, 60.0);
    EXPECT_EQ(sm_htab.bucket[hash("*.com")], plain);  // newest first
}

TEST(PutHnode, HideListDecidesOnCreationOnly)
{
    fresh();
    add_nlist("*.hid", &hidden_sites);
    put_hnode("a.hid", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab);
    // The second put asks for a normal node and finds the hidden one: normal and hidden share one
    // entry per name.
    put_hnode("a.hid", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab);
    put_hnode("*.hid", NODE_GROUP, 1, 0, 0, &ul_bogus, &sm_htab);  // "*.hid" matches "*.hid"
    put_hnode("b.org", NODE_HIDDEN, 1, 0, 0, &ul_bogus, &sm_htab);  // restored hidden
    hnode *a = find_hnode_linear(&sm_htab, "a.hid", NODE_NORMAL);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flag, NODE_HIDDEN);
    EXPECT_EQ(a->count, 2u);
    // A hidden site still counts as a site, once.
    EXPECT_EQ(t_site, 1u);
    EXPECT_EQ(find_hnode_linear(&sm_htab, "*.hid", NODE_GROUP)->flag, NODE_GROUP);
    EXPECT_EQ(find_hnode_linear(&sm_htab, "b.org", NODE_NORMAL)->flag, NODE_HIDDEN);
    // Each kind consults its own list.
    add_nlist("/x", &hidden_urls);
    add_nlist("bot", &hidden_agents);
    char ref[32] = "http://r/";
    add_nlist("r/", &hidden_refs);
    put_unode("/x/y", NODE_NORMAL, 1, 0, &t_url, &um_htab);
    put_anode("a.hid bot", NODE_NORMAL, 1, &t_agent, &am_htab);
    put_rnode(ref, NODE_NORMAL, 1, &t_ref, &rm_htab);
    // The day's table is a site table too, so it follows the list filled at the top of this test.
    put_hnode("a.hid", NODE_NORMAL, 1, 0, 0, &dt_site, &sd_htab);
    EXPECT_EQ(um_htab.bucket[hash("/x/y")]->flag, NODE_HIDDEN);
    EXPECT_EQ(am_htab.bucket[hash("a.hid bot")]->flag, NODE_HIDDEN);
    EXPECT_EQ(rm_htab.bucket[hash("http://r/")]->flag, NODE_HIDDEN);
    EXPECT_EQ(sd_htab.bucket[hash("a.hid")]->flag, NODE_HIDDEN);
}

TEST(PutNode, CounterOncePerNodeAndAmountsAdd)
{
    fresh();
    // Three times 5000000000 is 15e9, well past the 32-bit limit of about 4.29e9. Only the first
    // round passes a file, hence files is 1.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(put_hnode("a.b.de", NODE_NORMAL, 1, i == 0, 5000000000ull, &dt_site, &sd_htab), 0);
    hnode *n = sd_htab.bucket[hash("a.b.de")];
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(dt_site, 1u);
    EXPECT_EQ(n->count, 3u);
    EXPECT_EQ(n->files, 1u);
    EXPECT_EQ(n->xfer, 15e9);  // amounts beyond 32 bits add whole
    put_hnode_xfer("a.b.de", NODE_NORMAL, 7, 2, 1e15 + 0.5, &ul_bogus, &sd_htab);
    // Still exact in a double: near 1e15 its steps are 0.125, so the half is not lost.
    EXPECT_EQ(n->xfer, 15e9 + 1e15 + 0.5);
    EXPECT_EQ(n->count, 10u);
    EXPECT_EQ(ul_bogus, 0u);

    put_unode("/", NODE_NORMAL, 1, 10, &t_url, &um_htab);
    put_unode_xfer("/", NODE_NORMAL, 2, 0.25, &t_url, &um_htab);
    unode *u = um_htab.bucket[hash("/")];
    EXPECT_EQ(u->count, 3u);
    EXPECT_EQ(u->files, 0u);  // never maintained for URLs
    EXPECT_EQ(u->xfer, 10.25);
    EXPECT_EQ(t_url, 1u);
}

TEST(PutHnode, EmptyNameIsAKeyInBucketZero)
{
    fresh();
    EXPECT_EQ(put_hnode("", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab), 0);
    EXPECT_EQ(put_hnode("", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab), 0);
    // The hash of no characters is 0, and the empty name is stored and found again like any other.
    ASSERT_NE(sm_htab.bucket[0], nullptr);
    EXPECT_STREQ(sm_htab.bucket[0]->string, "");
    EXPECT_EQ(sm_htab.bucket[0]->count, 2u);
    EXPECT_EQ(t_site, 1u);
}

// Puts name into the table of kind k (0 hnode, 1 unode, 2 rnode, 3 anode)
// and returns the name stored in the newest node of its bucket.
std::string put_kind(int k, const std::string &name, uint32_t *ctr)
{
    // A copy, because put_rnode may rewrite the buffer it is given. The longest name used here,
    // 256 + 5 characters, fits.
    char buf[512];
    snprintf(buf, sizeof buf, "%s", name.c_str());
    size_t cut = name.size();
    switch (k) {
    case 0: put_hnode(buf, NODE_NORMAL, 1, 0, 0, ctr, &sm_htab); cut = HNODE_CAP; break;
    case 1: put_unode(buf, NODE_NORMAL, 1, 0, ctr, &um_htab); cut = UNODE_CAP; break;
    case 2: put_rnode(buf, NODE_NORMAL, 1, ctr, &rm_htab); cut = RNODE_CAP; break;
    default: put_anode(buf, NODE_NORMAL, 1, ctr, &am_htab); cut = ANODE_CAP; break;
    }
    // The node lies in the bucket of the cut name, not in that of the full one.
    std::string key = name.substr(0, cut);
    unsigned b = hash(key.c_str());
    switch (k) {
    case 0: return sm_htab.bucket[b] ? sm_htab.bucket[b]->string : "(none)";
    case 1: return um_htab.bucket[b] ? um_htab.bucket[b]->string : "(none)";
    case 2: return rm_htab.bucket[b] ? rm_htab.bucket[b]->string : "(none)";
    default: return am_htab.bucket[b] ? am_htab.bucket[b]->string : "(none)";
    }
}

// For each kind, a name of exactly the capacity is stored whole and silently, while one character
// more is cut with a warning. The warning belongs to the creation of a node, so later puts that
// land on the same node stay silent.
TEST(PutNode, NamesAreCutAtCapacityWithOneWarning)
{
    static const struct { int kind; size_t cap; const char *tag; } kinds[] = {
        {0, 64, "[new_hnode] "}, {1, 128, "[new_unode] "},
        {2, 256, "[new_rnode] "}, {3, 64, "[new_anode] "},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.tag);
        // Run for each kind, since the round before ended with verbose at 0.
        fresh();
        uint32_t ctr = 0;
        std::string exact(k.cap, 'e');
        testing::internal::CaptureStderr();
        EXPECT_EQ(put_kind(k.kind, exact, &ctr), exact);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        std::string longer = std::string(k.cap, 'l') + "1";
        testing::internal::CaptureStderr();
        EXPECT_EQ(put_kind(k.kind, longer, &ctr), std::string(k.cap, 'l'));
        // Same first cap characters: the same node, and no second warning.
        put_kind(k.kind, std::string(k.cap, 'l') + "22", &ctr);
        put_kind(k.kind, std::string(k.cap, 'l'), &ctr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(k.tag) + big_warning);
        // One node of "e" and one of "l"; the three other spellings of the latter added no more.
        EXPECT_EQ(ctr, 2u);

        verbose = 0;
        testing::internal::CaptureStderr();
        put_kind(k.kind, std::string(k.cap + 5, 'q'), &ctr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(PutNode, NoMemoryLeavesTableAndCounterAlone)
{
    fresh();
    put_hnode("old", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab);
    tally_fail_alloc = 1;
    char ref[32] = "http://r/";
    EXPECT_EQ(put_hnode("new", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab), 1);
    // An ordinary "old" exists, but a group of that name is an entry of its own and needs memory.
    EXPECT_EQ(put_hnode("old", NODE_GROUP, 1, 0, 0, &ul_bogus, &sm_htab), 1);
    EXPECT_EQ(put_unode("/", NODE_NORMAL, 1, 0, &t_url, &um_htab), 1);
    EXPECT_EQ(put_rnode(ref, NODE_NORMAL, 1, &t_ref, &rm_htab), 1);
    EXPECT_EQ(put_anode("ua", NODE_NORMAL, 1, &t_agent, &am_htab), 1);
    // An existing node needs no memory.
    EXPECT_EQ(put_hnode("old", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab), 0);
    tally_fail_alloc = 0;
    EXPECT_EQ(names_of(sm_htab), std::vector<std::string>{"old"});
    EXPECT_TRUE(names_of(um_htab).empty() && names_of(rm_htab).empty() && names_of(am_htab).empty());
    EXPECT_EQ(t_site, 1u);
    EXPECT_EQ(t_url + t_ref + t_agent + ul_bogus, 0u);
    // The put before the failures and the one made during them; the refused group put left no
    // trace here.
    EXPECT_EQ(sm_htab.bucket[hash("old")]->count, 2u);
    // The failed put must not have left a half-made entry behind.
    EXPECT_EQ(find_hnode_linear(&sm_htab, "new", NODE_NORMAL), nullptr);
    // And the table works normally afterwards.
    EXPECT_EQ(put_hnode("new", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab), 0);
    EXPECT_EQ(t_site, 2u);
}

// A random name: short names from a small alphabet repeat often, blocks of
// "Aa"/"BB" collide in the bucket hash, long ones share their first 64
// characters, and a few carry bytes above 0x7F.
std::string random_name(std::mt19937 &rng)
{
    std::string s;
    // Values 3 and 4 both reach the default case, so two names in five are made there.
    switch (rng() % 5) {
    case 0:
        for (unsigned i = 0, n = (unsigned)(rng() % 4); i < n; i++) s += "abc"[rng() % 3];
        break;
    case 1:
        // "Aa" and "BB" add the same to the hash, so all names with equal numbers of blocks share
        // a bucket.
        for (unsigned i = 0, n = 1 + (unsigned)(rng() % 6); i < n; i++) s += rng() % 2 ? "Aa" : "BB";
        break;
    case 2:
        // 62 characters and up to four more give lengths 62 to 66, on both sides of the 64 a site
        // node holds. Names that differ only after the 64th character must meet in one node.
        s = std::string(62, 'p');
        for (unsigned i = 0, n = (unsigned)(rng() % 5); i < n; i++) s += "xy\xE9"[rng() % 3];
        break;
    default:
        // Bytes from 32 to 255: never zero, so the name survives being passed as a C string.
        for (unsigned i = 0, n = (unsigned)(rng() % 20); i < n; i++) s += (char)(32 + rng() % 224);
        if (rng() % 4 == 0) s += ".hid";
        break;
    }
    return s;
}

// Each put is framed by two linear searches. The first tells whether the node exists already, the
// second must then give that same node, or a new one at the head of its bucket.
TEST(HnodeTable, IndexAgreesWithChainSearchAndWalkOrderHolds)
{
    fresh();
    verbose = 0;  // the cut names would each warn; the warning is tested above
    add_nlist("*.hid", &hidden_sites);
    std::mt19937 rng(20240601);
    std::vector<std::pair<std::string, int>> created;  // cut name, is group
    std::map<std::pair<std::string, int>, uint32_t> counts;
    std::map<std::pair<std::string, int>, int> flags_of;
    for (int round = 0; round < 2; round++) {
        // The model is emptied along with the table, but the generator runs on, so the second
        // round gets other names.
        created.clear();
        counts.clear();
        flags_of.clear();
        uint32_t ctr = 0, want_ctr = 0;
        for (int i = 0; i < 40000; i++) {
            std::string name = random_name(rng);
            static const int flags[] = {NODE_NORMAL, NODE_NORMAL, NODE_HIDDEN, NODE_GROUP};
            int flag = flags[rng() % 4];
            hnode *before = find_hnode_linear(&sm_htab, name.c_str(), flag);
            // The count is copied now, because the put changes it in the very node that before
            // points to.
            uint32_t was = before ? before->count : 0;
            ASSERT_EQ(put_hnode(name.c_str(), flag, 1, 0, 0, &ctr, &sm_htab), 0);
            hnode *after = find_hnode_linear(&sm_htab, name.c_str(), flag);
            ASSERT_NE(after, nullptr);
            std::string key = name.substr(0, HNODE_CAP);
            // Normal and hidden count as one identity, a group of the same name as another.
            std::pair<std::string, int> id{key, flag == NODE_GROUP};
            if (before) {
                ASSERT_EQ(after, before) << i;  // the index found the chain's node
                ASSERT_EQ(after->count, was + 1) << i;
            } else {
                ASSERT_EQ(sm_htab.bucket[hash(key.c_str())], after) << i;  // new at the head
                // The model must not know this name yet; otherwise the table has made a second
                // node for it.
                ASSERT_EQ(counts.count(id), 0u) << i;
                created.push_back(id);
                // The list can hide a normal node but does not touch a group, and a node asked for
                // as hidden stays so without a match.
                bool hide = flag != NODE_GROUP && isinstr(key.c_str(), "*.hid");
                flags_of[id] = hide ? NODE_HIDDEN : flag;
                if (flag != NODE_GROUP) want_ctr++;
            }
            counts[id]++;
        }
        EXPECT_EQ(ctr, want_ctr);

        // Walking order: buckets ascending, each chain newest first.
        std::vector<std::string> want;
        std::vector<std::vector<std::string>> by_bucket(MAXHASH);
        // The names were noted in order of creation, so reading each list backwards gives newest
        // first.
        for (const auto &c : created) by_bucket[hash(c.first.c_str())].push_back(c.first);
        for (auto &chain : by_bucket)
            want.insert(want.end(), chain.rbegin(), chain.rend());
        ASSERT_EQ(names_of(sm_htab), want);
        for (const auto *head : sm_htab.bucket)
            for (const hnode *n = head; n; n = n->next) {
                auto it = counts.find({n->string, n->flag == NODE_GROUP});
                ASSERT_NE(it, counts.end());
                EXPECT_EQ(n->count, it->second);
                EXPECT_EQ(n->flag, flags_of[it->first]);
            }
        // Second round: the emptied table reuses its pool and index.
        del_hlist(&sm_htab);
        for (const auto *head : sm_htab.bucket) ASSERT_EQ(head, nullptr);
    }
}

// put_site against what two put_hnode calls (day and month) give: the day's
// table in walking order with its amounts, and the day's distinct count, over
// days that start empty or with sites restored from a state file, with the
// day's table looked at (and so filled) in the middle of some days.
TEST(PutSite, DaysTableAsTwoPutHnodeCallsWouldLeaveIt)
{
    fresh();
    verbose = 0;
    add_nlist("*.hid", &hidden_sites);
    std::mt19937 rng(1999);
    // What one site should have gathered during the day, kept apart from the tables.
    struct day_site { uint32_t count = 0, files = 0; double xfer = 0; };
    for (int day = 0; day < 60; day++) {
        // A new day begins: deleting the nodes does not reset dt_site, so that is done by hand.
        del_hlist(&sd_htab);
        dt_site = 0;
        std::vector<std::string> first_seen;
        std::map<std::string, day_site> want;
        if (day % 4 == 3) {  // sites restored from a state file
            for (int i = 0; i < 5; i++) {
                std::string name = "r" + std::to_string(rng() % 50) + (i % 2 ? ".hid" : ".de");
                // A second restore would add to the node, giving a count of 4 where the model says
                // 2.
                if (want.count(name)) continue;
                put_hnode_xfer(name.c_str(), NODE_NORMAL, 2, 1, 10, &ul_bogus, &sd_htab);
                first_seen.push_back(name);
                want[name] = {2, 1, 10};
                // The put above raised ul_bogus instead, so the distinct count is brought up here.
                dt_site++;
            }
        }
        uint32_t want_dt = dt_site;
        int records = (int)(rng() % 400);
        for (int i = 0; i < records; i++) {
            int pick = (int)(rng() % 300);
            // Picks below 30 make "r" names, which can meet restored sites. The ending depends on
            // the pick alone, so 7 is "r7.hid" each time, 8 is "r8.de" and 35 is "h35.hid".
            std::string name = (pick < 30 ? "r" + std::to_string(pick) : "h" + std::to_string(pick)) +
                               (pick % 7 == 0 ? ".hid" : ".de");
            uint32_t file = rng() % 2;
            uint64_t bytes = rng() % 100000;
            // Both start at 1, so the check after the call also shows that put_site sets them to
            // 0.
            int df = 1, mf = 1;
            put_site(0, name.data(), name.size(), tally_hash(name.data(), name.size(), NODE_NORMAL),
                     file, bytes, &df, &mf);
            ASSERT_EQ(df | mf, 0);
            // Asked before want[name] below, which would itself create the entry.
            if (!want.count(name)) {
                first_seen.push_back(name);
                want_dt++;
            }
            day_site &w = want[name];
            w.count++;
            w.files += file;
            w.xfer += (double)bytes;
            // The names are thrown away; the walk is wanted for bringing the table up to date, so
            // that later records meet a table already filled in part.
            if (rng() % 100 == 0)
                names_of(sd_htab);  // a look in the middle of the day
        }
        ASSERT_EQ(dt_site, want_dt) << "day " << day;
        std::vector<std::vector<std::string>> by_bucket(MAXHASH);
        for (const auto &name : first_seen) by_bucket[hash(name.c_str())].push_back(name);
        std::vector<std::string> order;
        for (auto &chain : by_bucket) order.insert(order.end(), chain.rbegin(), chain.rend());
        // This has to come before the loop below, which reads the buckets directly and relies on
        // the walk having filled them.
        ASSERT_EQ(names_of(sd_htab), order) << "day " << day;
        for (const auto *head : sd_htab.bucket)
            for (const hnode *n = head; n; n = n->next) {
                const day_site &w = want[n->string];
                EXPECT_EQ(n->count, w.count) << n->string;
                EXPECT_EQ(n->files, w.files) << n->string;
                // Exact comparison holds, as these are sums of whole numbers far below what a
                // double can represent.
                EXPECT_EQ(n->xfer, w.xfer) << n->string;
                EXPECT_EQ(n->flag, isinstr(n->string, "*.hid") ? NODE_HIDDEN : NODE_NORMAL);
            }
    }
}

TEST(DelList, EmptiesTablesAndLeavesCountersAlone)
{
    fresh();
    put_hnode("a", NODE_NORMAL, 1, 0, 0, &dt_site, &sd_htab);
    char ref[32] = "r";
    put_rnode(ref, NODE_NORMAL, 1, &t_ref, &rm_htab);
    del_hlist(&sd_htab);
    del_rlist(&rm_htab);
    EXPECT_TRUE(names_of(sd_htab).empty() && names_of(rm_htab).empty());
    // Deleting the nodes leaves the counter standing; resetting it is up to the caller.
    EXPECT_EQ(dt_site, 1u);
    EXPECT_EQ(find_hnode_linear(&sd_htab, "a", NODE_NORMAL), nullptr);
    put_hnode("a", NODE_NORMAL, 1, 0, 0, &dt_site, &sd_htab);  // a new day counts it anew
    EXPECT_EQ(dt_site, 2u);
    // A new node with a count of 1, not the old one carried on.
    EXPECT_EQ(sd_htab.bucket[hash("a")]->count, 1u);
}

}  // namespace

// The sum over the index's nodes of how far each lies from its home slot:
// the slots a lookup of every node walks past, the index's work.
static size_t index_walk(const node_index *ix)
{
    size_t sum = 0, mask = ix->cap - 1;
    for (size_t i = 0; i < ix->cap; i++)
        if (ix->slots[i].node != nullptr)
            sum += (i - ((size_t)ix->slots[i].hash & mask)) & mask;
    return sum;
}

TEST(LookupIndex, NamesThatShareASlotUnderOneKeyAreSpreadUnderTheNext)
{
    // Names chosen to share the low twelve bits of their hash under a known
    // key: in an index of 4096 slots they all start in one slot, and each
    // new name walks past all the names before it.
    enum { NAMES = 3000 };
    fresh();
    set_name_key(0x0123456789ABCDEFull, 0xFEDCBA9876543210ull);
    std::vector<std::string> names;
    for (unsigned long i = 0; names.size() < NAMES; i++) {
        std::string n = "/page" + std::to_string(i);
        if ((name_hash64(n.data(), n.size(), false) & 4095) == 0)
            names.push_back(n);
    }
    std::vector<std::string> walked[2];
    size_t walk[2];
    for (int round = 0; round < 2; round++) {
        if (round == 1)
            draw_name_key();  // what every run does at its start
        del_ulist(&um_htab);
        uint32_t ctr = 0;
        for (const std::string &n : names)
            ASSERT_EQ(put_unode(n.c_str(), NODE_NORMAL, 1, 0, &ctr, &um_htab), 0);
        EXPECT_EQ(ctr, (uint32_t)NAMES);
        ASSERT_EQ(um_htab.index[0].cap, 4096u);
        walk[round] = index_walk(&um_htab.index[0]);
        walked[round] = names_of(um_htab);
        for (const std::string &n : names)  // every name is found again, not made anew
            ASSERT_EQ(put_unode(n.c_str(), NODE_NORMAL, 1, 0, &ctr, &um_htab), 0);
        EXPECT_EQ(ctr, (uint32_t)NAMES);
    }
    // Under the known key the index walks about NAMES * NAMES / 2 slots; under
    // a drawn one a few slots a name, as for any names.
    EXPECT_GE(walk[0], (size_t)NAMES * (NAMES - 1) / 2);
    EXPECT_LE(walk[1], (size_t)4 * NAMES);
    EXPECT_EQ(walked[1], walked[0]);  // the chains, and so every walk, are the key's own
    del_ulist(&um_htab);
}
