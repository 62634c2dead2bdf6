// tests/persist/state_kinds_test.cpp -- the sections of the tables of URLs
// not found, browsers, systems and robots in the state file: written only
// while a table is on, read back into the same chains, and any line that
// does not read back as written refusing the whole file.
#include <algorithm>
#include <cstdio>

#include "driver/reset.h"
#include "persist/state_files.h"
#include "support/tables.h"
#include "tally/kinds.h"

namespace {

using namespace persist_test;

// The classic part of a file of 12 May 2015, 10:00:00, with one hit.
std::string classic_part()
{
    return state_head("2015 5 12 10 0 0", "1 0 0 0 0 0 0") + empty_tables;
}

struct StateKinds : StateFile {
    void SetUp() override
    {
        StateFile::SetUp();
        ntop_notfound = ntop_browsers = ntop_systems = ntop_robots = 10;
    }
    void fill()
    {
        cur_year = 2015, cur_month = 5, cur_day = 12, cur_hour = 10;
        // "Aa" and "BB" share a bucket, BB at its head: the order of ties.
        put_knode("Aa", 2, 0, 3, 1, 2048, &br_htab);
        put_knode("BB", 2, 0, 3, 2, 1024, &br_htab);
        put_knode("Windows 7", 9, 0, 6, 3, 3072, &os_htab);
        put_knode("Googlebot", 9, 0, 2, 2, 512, &bot_htab);
        fnode *u = put_fnode("/gone [x]", 9, 4, &nf_htab);
        put_fref(u, "http://b.example/ ", 18, 2, &nf_htab);
        put_fref(u, "- (Direct Request)", 18, 2, &nf_htab);
        put_fnode("Aa", 2, 1, &nf_htab);
        put_fnode("BB", 2, 1, &nf_htab);
    }
};

const char *const sections =
    "[notfound]\n"
    "1 Aa\n"
    "1 BB\n"
    "4 /gone [x]\n"
    "> 2 http://b.example/ \n"
    "> 2 - (Direct Request)\n"
    "[browsers]\n"
    "3 1 2048 Aa\n"
    "3 2 1024 BB\n"
    "[systems]\n"
    "6 3 3072 Windows 7\n"
    "[robots]\n"
    "2 2 512 Googlebot\n";

TEST_F(StateKinds, SectionsFollowTheClassicPartAndReadBackIntoTheSameChains)
{
    fill();
    save_state();
    std::string text = read_file(path);
    std::string before_end = without_end(text);
    ASSERT_GE(before_end.size(), strlen(sections));
    EXPECT_EQ(text, with_end(before_end));
    EXPECT_EQ(before_end.substr(before_end.size() - strlen(sections)), sections);

    std::vector<std::string> browsers = chain_names(br_htab), urls = chain_names(nf_htab);
    clear_month();
    EXPECT_EQ(restore(text), "");
    EXPECT_EQ(chain_names(br_htab), browsers);
    EXPECT_EQ(chain_names(nf_htab), urls);
    EXPECT_EQ(br_htab.total, 2u);
    EXPECT_EQ(nf_htab.total, 3u);
    knode *bb = get_knode("BB", 2, 0, &br_htab);
    EXPECT_EQ(bb->count, 3u);
    EXPECT_EQ(bb->files, 2u);
    EXPECT_EQ(bb->xfer, 1024.0);
    fnode *u = put_fnode("/gone [x]", 9, 0, &nf_htab);
    ASSERT_NE(top_fref(u), nullptr);
    EXPECT_STREQ(top_fref(u)->string, "http://b.example/ ");  // the first of equal ones
    EXPECT_EQ(u->count, 4u);
    // Saved again, the file is the same.
    save_state();
    EXPECT_EQ(read_file(path), text);
}

TEST_F(StateKinds, TablesSwitchedOffWriteNoSection)
{
    ntop_notfound = ntop_browsers = ntop_systems = ntop_robots = 0;
    save_state();
    std::string off = read_file(path);
    for (const char *name : {"[notfound]", "[browsers]", "[systems]", "[robots]"})
        EXPECT_EQ(off.find(name), std::string::npos) << name;
    ntop_systems = 3;
    save_state();
    std::string text = without_end(read_file(path));
    EXPECT_EQ(text.substr(text.size() - 10), "[systems]\n");
}

TEST_F(StateKinds, FileWithoutSectionsLoadsAsBefore)
{
    EXPECT_EQ(restore(classic_part()), "");
    EXPECT_EQ(t_hit, 1u);
    EXPECT_EQ(check_dup, 1);
    EXPECT_EQ(br_htab.total, 0u);
}

TEST_F(StateKinds, ALineThatDoesNotReadBackRefusesTheWholeFile)
{
    const struct {
        const char *name;
        std::string tail;
        int line;  // of the damage, counted in the tail
    } cases[] = {
        {"header of no section", "[browser]\n3 1 2048 Aa\n", 1},
        {"section given twice", "[robots]\n1 1 1 Bot\n[robots]\n", 3},
        {"header with a blank", "[browsers] \n", 1},  // a line of the section before
        {"signed number", "[browsers]\n+3 1 2048 Aa\n", 2},
        {"two blanks", "[browsers]\n3  1 2048 Aa\n", 2},
        {"missing name", "[browsers]\n3 1 2048\n", 2},
        {"count above 32 bits", "[robots]\n4294967296 1 0 Bot\n", 2},
        {"name above its capacity", "[systems]\n1 1 1 " + std::string(KNODE_CAP + 1, 'x') + "\n",
         2},
        {"referrer before any URL", "[notfound]\n> 1 http://a.example/\n", 2},
        {"referrer after another section", "[notfound]\n1 /a\n[robots]\n> 1 x\n", 4},
        {"URL without its count", "[notfound]\n/a\n", 2},
        {"bytes not a number", "[browsers]\n3 1 lots Aa\n", 2},
        {"bytes beyond any amount", "[browsers]\n3 1 " + std::string(310, '9') + " Aa\n", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset_run();
        const std::string &tail = c.tail;
        // A sound section first, which must not be kept either.
        std::string kept = tail.compare(0, 9, "[systems]") == 0 ? "[notfound]\n2 /kept\n"
                                                                : "[systems]\n1 1 1 Kept\n";
        std::string head = classic_part() + kept;
        int at = (int)std::count(head.begin(), head.end(), '\n') + c.line;
        EXPECT_EQ(restore(head + tail), refused(at));
        EXPECT_EQ(state_refused, 1);
        EXPECT_EQ(t_hit, 0u);  // the classic part is dropped as well
        EXPECT_EQ(cur_month, 0);
        EXPECT_EQ(nf_htab.total, 0u);
        EXPECT_EQ(br_htab.total + os_htab.total + bot_htab.total, 0u);
        remove((path + ".bad").c_str());
    }
}

TEST_F(StateKinds, EmptySectionsAndAnEmptyNameReadBack)
{
    EXPECT_EQ(restore(classic_part() + "[logs]\n[browsers]\n[robots]\n0 0 0 \n[notfound]\n"), "");
    EXPECT_EQ(state_refused, 0);
    EXPECT_EQ(t_hit, 1u);
    EXPECT_EQ(bot_htab.total, 1u);
    EXPECT_EQ(chain_names(bot_htab), std::vector<std::string>{""});
}

} // namespace
