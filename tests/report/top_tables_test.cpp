// tests/report/top_tables_test.cpp -- the top sites, URLs, referrers and
// agents tables: selection order, hidden and group entries, links, escaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "report/month_page.h"
#include "support/run_program.h"
#include "tally/hashtab.h"
#include "top_setup.h"

// An ASSERT in a helper leaves only the helper. After a failed insert the calling test runs on,
// already marked as failed.
static void add_ref(const char *name, int flag, uint32_t count, uint32_t *ctr)
{
    char buf[RNODE_CAP + 1];
    str_copy(buf, name);
    ASSERT_EQ(put_rnode(buf, flag, count, ctr, &rm_htab), 0);
}

// If the hash function changes, this test fails along with the tie tests and points to the cause:
// their expected order comes from the bucket numbers, not from the table code.
TEST(TopTables, BucketsUsedByTheTiesAreAsAssumed)
{
    // The tie tests rely on these: Aa and BB share a bucket, abc < abd.
    EXPECT_EQ(hash("Aa"), hash("BB"));
    EXPECT_LT(hash("Aa"), hash("abc"));
    EXPECT_EQ(hash("abc") + 1, hash("abd"));
}

TEST(TopTables, SitesTableByteForByte)
{
    reset_top_globals();
    // Four sites tie at 5: abd (higher bucket) before abc; in the bucket that
    // Aa and BB share, the older Aa before BB. The group entry takes a slot
    // but is not counted in t_site, so the heading is capped at 5.
    put_hnode("Aa", NODE_NORMAL, 5, 5, 2048, &t_site, &sm_htab);
    put_hnode("BB", NODE_NORMAL, 5, 3, 3072, &t_site, &sm_htab);
    put_hnode("abc", NODE_NORMAL, 5, 0, 0, &t_site, &sm_htab);
    put_hnode("abd", NODE_NORMAL, 5, 1, 1024, &t_site, &sm_htab);
    put_hnode("top.example", NODE_NORMAL, 9, 4, 20480, &t_site, &sm_htab);
    // The group's counter is ul_bogus, so t_site stays at 5 while six nodes are in the table.
    put_hnode("*.grp", NODE_GROUP, 7, 2, 10240, &ul_bogus, &sm_htab);
    // The totals are set by hand and need not match the nodes, whose hits add up to 36 while t_hit
    // is 40.
    t_hit = 40;
    t_file = 20;
    t_xfer = 102400;
    EXPECT_EQ(capture_out(top_sites_table), fixture("top/sites.html"));
}

TEST(TopTables, UrlsTableByteForByte)
{
    reset_top_globals();
    // Unlike the reset of the page tests, reset_top_globals sets no host name, so a test that
    // expects links has to do it.
    hname = "www.example.com";
    // Only a path beginning with "/" is linked; the group URL never is.
    put_unode("/index.html", NODE_NORMAL, 4, 4096, &t_url, &um_htab);
    put_unode("/docs/*", NODE_GROUP, 3, 2048, &ul_bogus, &um_htab);
    put_unode("@evil.example/", NODE_NORMAL, 2, 1024, &t_url, &um_htab);
    // Quote, ampersand and angle brackets in one name cover the escaping in both the link address
    // and the visible text.
    put_unode("/a&b\"<c>", NODE_NORMAL, 1, 0, &t_url, &um_htab);
    t_hit = 10;
    t_xfer = 8192;
    EXPECT_EQ(capture_out(top_urls_table), fixture("top/urls.html"));
}

// A name pasted straight behind the host would change the host: one that begins with "@" turns
// hname into the user part, one that begins with a dot extends it to a longer host name. The empty
// name has no slash either and stays text.
TEST(TopTables, UrlNotStartingWithSlashIsNeverALink)
{
    static const char *const urls[] = {"@evil.example/", ".evil.example/", "evil.example",
                                       "http://evil.example/", ""};
    for (const char *url : urls) {
        SCOPED_TRACE(url);
        reset_top_globals();
        hname = "www.example.com";
        put_unode(url, NODE_NORMAL, 1, 0, &t_url, &um_htab);
        std::string out = capture_out(top_urls_table);
        EXPECT_EQ(out.find("<A HREF"), std::string::npos);
        // None of these names holds a character that needs escaping, so each must appear
        // unchanged; the empty one gives an empty cell.
        EXPECT_NE(out.find(std::string("<FONT SIZE=\"-1\">") + url + "</FONT></TD></TR>\n"),
                  std::string::npos);
    }
}

TEST(TopTables, ReferrersTableByteForByte)
{
    reset_top_globals();
    // Only http, https and ftp addresses become links, whatever their case;
    // direct requests, other schemes and group entries are text.
    add_ref("-", NODE_NORMAL, 6, &t_ref);
    add_ref("http://a.example/x?a=1&b=2", NODE_NORMAL, 5, &t_ref);
    add_ref("javascript:alert(1)", NODE_NORMAL, 4, &t_ref);
    add_ref("HTTPS://B.example/", NODE_NORMAL, 3, &t_ref);
    add_ref("ftp://f.example/", NODE_NORMAL, 2, &t_ref);
    add_ref("data:text/html,<b>x</b>", NODE_NORMAL, 1, &t_ref);
    // The counts run from 7 down to 1 without a tie, so the row order does not depend on buckets.
    // The group comes first and, although its name begins like a web address, stays text.
    add_ref("http://grp.example/*", NODE_GROUP, 7, &ul_bogus);
    t_hit = 100;
    EXPECT_EQ(capture_out(top_refs_table), fixture("top/refs.html"));
}

// These include near misses: "http:/" has one slash and "ftp:" none, so a known scheme name alone
// is not enough. Mixed case must not help the script scheme through.
TEST(TopTables, ReferrerSchemesThatAreNotLinked)
{
    static const char *const refs[] = {"javascript:alert(1)", "JavaScript:x", "data:x",
                                       "http:/one-slash", "ftp:x", "mailto:a@b.example"};
    for (const char *ref : refs) {
        SCOPED_TRACE(ref);
        reset_top_globals();
        add_ref(ref, NODE_NORMAL, 1, &t_ref);
        std::string out = capture_out(top_refs_table);
        EXPECT_EQ(out.find("<A HREF"), std::string::npos);
        EXPECT_NE(out.find(ref), std::string::npos);
    }
}

TEST(TopTables, AgentsTableWithGroupShadingAndHighlightOff)
{
    reset_top_globals();
    // Both switches are changed after the reset, which would put their defaults back.
    shade_groups = 0;
    hlite_groups = 0;
    put_anode("Mozilla/4.0 <script>", NODE_NORMAL, 3, &t_agent, &am_htab);
    put_anode("Lynx & co", NODE_NORMAL, 2, &t_agent, &am_htab);
    put_anode("Bot*", NODE_GROUP, 1, &ul_bogus, &am_htab);
    t_hit = 5;
    EXPECT_EQ(capture_out(top_agents_table), fixture("top/agents.html"));
}

// The hidden site has the highest count, 100 against 1, so it would take the first row if it were
// not filtered. The heading keeps both numbers: 29 rows shown, 30 sites counted.
TEST(TopTables, HiddenSiteIsLeftOutButCounted)
{
    reset_top_globals();
    add_nlist("secret.example", &hidden_sites);
    char name[32];
    for (int i = 0; i < 29; i++) {
        snprintf(name, sizeof name, "site%d.example", i);
        put_hnode(name, NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab);
    }
    put_hnode("secret.example", NODE_NORMAL, 100, 0, 0, &t_site, &sm_htab);
    ASSERT_EQ(t_site, 30u);
    std::string out = capture_out(top_sites_table);
    EXPECT_NE(out.find(">Top 29 of 30 Total Sites<"), std::string::npos);
    EXPECT_EQ(out.find("secret"), std::string::npos);
    // Rows are counted by a row tag that stands alone on its line.
    EXPECT_EQ(count_of(out, "<TR>\n"), 29u);
}

TEST(TopTables, OneSlotKeepsTheLastOfTheTopTiesInTheWalk)
{
    reset_top_globals();
    ntop_sites = 1;
    put_hnode("abd", NODE_NORMAL, 5, 0, 0, &t_site, &sm_htab);
    put_hnode("Aa", NODE_NORMAL, 5, 0, 0, &t_site, &sm_htab);
    put_hnode("BB", NODE_NORMAL, 5, 0, 0, &t_site, &sm_htab);
    put_hnode("abc", NODE_NORMAL, 4, 0, 0, &t_site, &sm_htab);
    std::string out = capture_out(top_sites_table);
    EXPECT_NE(out.find(">Top 1 of 4 Total Sites<"), std::string::npos);
    EXPECT_EQ(count_of(out, "<TR>\n"), 1u);
    EXPECT_NE(out.find("<FONT SIZE=\"-1\">abd</FONT></TD></TR>\n"), std::string::npos);
    EXPECT_EQ(top_sites.slot[0]->string, std::string("abd"));
}

// Fillers for the tables that must write nothing at all.
static void all_sites_hidden()
{
    add_nlist("*", &hidden_sites);
    put_hnode("a.example", NODE_NORMAL, 3, 0, 0, &t_site, &sm_htab);
    put_hnode("b.example", NODE_NORMAL, 1, 0, 0, &t_site, &sm_htab);
}
static void all_urls_hidden()
{
    add_nlist("/*", &hidden_urls);
    put_unode("/x", NODE_NORMAL, 3, 0, &t_url, &um_htab);
}
static void all_refs_hidden()
{
    add_nlist("*", &hidden_refs);
    add_ref("http://a.example/", NODE_NORMAL, 3, &t_ref);
}
static void all_agents_hidden()
{
    add_nlist("*", &hidden_agents);
    put_anode("Lynx", NODE_NORMAL, 3, &t_agent, &am_htab);
}
// The node is there but the total is 0. The total is cleared after the insert, because add_ref is
// given t_ref as its counter.
static void refs_without_total()
{
    add_ref("http://a.example/", NODE_NORMAL, 3, &t_ref);
    t_ref = 0;
}
static void agents_without_total()
{
    put_anode("Lynx", NODE_NORMAL, 3, &t_agent, &am_htab);
    t_agent = 0;
}
// Leaves the month as empty as the reset made it, for the cases without any node.
static void nothing() {}

TEST(TopTables, WriteNothingWithoutARowToShow)
{
    static const struct {
        const char *what;
        void (*fill)();
        void (*write)();
    } cases[] = {
        {"every site hidden", all_sites_hidden, top_sites_table},
        {"every URL hidden", all_urls_hidden, top_urls_table},
        {"every referrer hidden", all_refs_hidden, top_refs_table},
        {"every agent hidden", all_agents_hidden, top_agents_table},
        {"referrers with t_ref 0", refs_without_total, top_refs_table},
        {"agents with t_agent 0", agents_without_total, top_agents_table},
        {"no sites", nothing, top_sites_table},
        {"no URLs", nothing, top_urls_table},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_top_globals();
        // The filler runs after the reset, which would empty its lists and nodes again. The output
        // must then be fully empty, without even a heading.
        c.fill();
        EXPECT_EQ(capture_out(c.write), "");
    }
}

TEST(TopTables, SelectionEqualsAStableSortOfTheWalk)
{
    // Many sites with few distinct counts, some hidden, some groups: the slots
    // must hold the walk sorted by descending count, later nodes first among
    // equals, cut to N.
    static const int slot_counts[] = {1, 2, 7, 30, 399, 100000};
    for (int n : slot_counts) {
        SCOPED_TRACE(n);
        reset_top_globals();
        add_nlist("hide*", &hidden_sites);
        ntop_sites = n;
        uint32_t seed = 12345;
        char name[32];
        for (int i = 0; i < 300; i++) {
            seed = seed * 1103515245u + 12345u;
            const char *kind = i % 17 == 0 ? "hide" : "s";
            snprintf(name, sizeof name, "%s%d", kind, i);
            put_hnode(name, i % 23 == 0 ? NODE_GROUP : NODE_NORMAL, (seed >> 16) % 9, 0, 0,
                      &t_site, &sm_htab);
        }
        std::vector<hnode *> walk;
        for (int b = 0; b < MAXHASH; b++)
            for (hnode *p = sm_htab.bucket[b]; p; p = p->next)
                if (p->flag != NODE_HIDDEN)
                    walk.push_back(p);
        std::reverse(walk.begin(), walk.end());
        std::stable_sort(walk.begin(), walk.end(),
                         [](const hnode *a, const hnode *b) { return a->count > b->count; });
        capture_out(top_sites_table);
        EXPECT_LE(top_sites.cap, n);  // no slot beyond the N-th
        // and no more than the rows filled ask for: the memory grows with them
        EXPECT_LE(top_sites.cap, std::max(16, 2 * (int)std::min(walk.size(), (size_t)n)));
        size_t want = std::min(walk.size(), (size_t)n);
        for (size_t i = 0; i < want; i++)
            ASSERT_EQ(top_sites.slot[i], walk[i]) << "slot " << i;
        for (size_t i = want; i < (size_t)top_sites.cap; i++)
            ASSERT_EQ(top_sites.slot[i], nullptr) << "slot " << i;
    }
}
