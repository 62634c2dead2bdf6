// tests/persist/state_damage_test.cpp -- a damaged state file restores nothing.
//
// A sound file, each of its kinds of line damaged in turn: every case must
// leave the month as if there had been no file, name the file and the line,
// and keep the damaged file aside.
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "e2e/console_text.h"
#include "persist/state_files.h"

namespace {

using namespace persist_test;

// Lines 1-95 of the head, then one node in every table and one log.
std::string sound_text()
{
    // The remarks carry the 1-based line numbers that the damage cases, with() and the cuts below
    // address, so a line added or dropped here shifts all of them.
    return state_head("1998 12 31 23 59 58", "5 3 2 1 1 1 5000") +
           "month.site 0 3 2 3000\n0 0 0 0 0\n"        // 96, 97
           "day.site 0 1 1 1000\n0 0 0 0 0\n"          // 98, 99
           "/url\n0 5 0 5000\n0\n0 0 0 0\n"            // 100-103
           "http://ref.example/\n0 2\n0\n0 0\n"        // 104-107
           "Mozilla/4.04 [en]\n0 5\n0\n0 0\n"          // 108-111
           "[logs]\n"                                  // 112
           "00000000000000ab 100 5000 20 fedcba9876543210 60 access.log\n";  // 113
}

// Ends each line with a newline, the last one too; an empty list gives the empty text.
std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &l : lines)
        text += l + "\n";
    return text;
}

// The sound file with more lines put in after line number after.
std::string with(size_t after, const std::string &more)
{
    std::vector<std::string> lines = lines_of(sound_text());
    return joined({lines.begin(), lines.begin() + (long)after}) + more +
           joined({lines.begin() + (long)after, lines.end()});
}

struct damage {
    const char *what;
    int line;          // the line replaced, and the line the message names
    std::string with;  // its new text
};

TEST_F(StateFile, SoundFileIsRestoredWhole)
{
    // restore returns what went to standard error, so the empty text means no complaint.
    EXPECT_EQ(restore(sound_text()), "");
    EXPECT_EQ(state_refused, 0);
    EXPECT_EQ(t_hit, 5u);
    EXPECT_EQ(count_nodes(sm_htab) + count_nodes(sd_htab) + count_nodes(um_htab) +
                  count_nodes(rm_htab) + count_nodes(am_htab),
              5);
    EXPECT_EQ(log_position_count, 1);
    EXPECT_EQ(access(path.c_str(), F_OK), 0) << "a sound file stays";
}

TEST_F(StateFile, AnyLineThatDoesNotReadBackRefusesTheWholeFile)
{
    const std::string host65(65, 'h'), url129(129, 'u'), ref257(257, 'r'), agent65(65, 'a');
    const damage cases[] = {
        {"month 13", 1, "1998 13 31 23 59 58"},
        {"hour 24", 1, "1998 12 31 24 59 58"},
        {"a field short", 1, "1998 12 31 23 59"},
        {"a field more", 1, "1998 12 31 23 59 58 7"},
        {"no number", 1, "statmill state"},
        {"totals: negative", 2, "5 -3 2 1 1 1 5000"},
        {"totals: a fraction", 2, "5 3 2 1 1 1 50.5"},
        {"totals: beyond 32 bits", 2, "4294967296 3 2 1 1 1 5000"},
        {"totals: text after", 2, "5 3 2 1 1 1 5000 x"},
        {"totals: short", 2, "5 3 2 1 1 1"},
        {"working counters: day 32", 3, "0 0 0 1 32"},
        {"day line: short", 4, "0 0 0"},
        {"day line: garbled", 20, "0 0 zero 0"},
        {"hour line: long", 40, "0 0 0 0"},
        {"response line: empty", 60, ""},
        {"response line: two numbers", 94, "1 2"},
        {"line 95: another format", 95, "1 2 3"},
        {"line 95: a number more", 95, "1 2 2 0"},
        {"line 95: no number", 95, ""},
        {"month site: a field short", 96, "month.site 0 3 2"},
        {"month site: no such flag", 96, "month.site 9 3 2 3000"},
        {"month site: name too long", 96, host65 + " 0 1 0 1"},
        {"month sites' end: short", 97, "0 0 0 0"},
        {"day site: bytes not a number", 98, "day.site 0 1 1 lots"},
        {"URL: number line short", 101, "0 5 0"},
        {"URL: name too long", 100, url129},
        {"referrer: count not a number", 105, "0 x"},
        {"referrer: name too long", 104, ref257},
        {"agent: number line short", 109, "0"},
        {"agent: name too long", 108, agent65},
        {"unknown section", 112, "[months]"},
        {"line before any section", 112, "junk"},
        {"log: fingerprint short", 113, "00000ab 100 5000 20 fedcba9876543210 60 access.log"},
        {"log: fingerprint in capitals", 113, "00000000000000AB 100 5000 20 fedcba9876543210 60 x"},
        {"log: head of 0 bytes", 113, "00000000000000ab 0 5000 20 fedcba9876543210 60 x"},
        {"log: head beyond 4096", 113, "00000000000000ab 4097 5000 20 fedcba9876543210 60 x"},
        {"log: more lines than bytes", 113, "00000000000000ab 100 5000 5001 fedcba9876543210 60 x"},
        {"log: last line beyond the bytes", 113, "00000000000000ab 10 50 2 fedcba9876543210 60 x"},
        {"log: no name field", 113, "00000000000000ab 100 5000 20 fedcba9876543210 60"},
        {"overlong line", 98, std::string(5000, 'd') + " 0 1 1 1000"},
        // A NUL byte (a disk block of zeros) ends the text of a C string, not the line.
        {"totals: a NUL byte inside", 2, std::string("5 3 2 1 1 1 50\0" "00", 17)},
        {"URL: a NUL byte in the name", 100, std::string("/url\0/other", 11)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<std::string> lines = lines_of(sound_text());
        ASSERT_EQ(lines.size(), 113u);
        lines[(size_t)c.line - 1] = c.with;
        std::string text = joined(lines);
        EXPECT_EQ(restore(text), refused(c.line));
        EXPECT_EQ(state_refused, 1);
        EXPECT_EQ(check_dup, 0);
        EXPECT_STREQ(cur_tstamp, "00000000000000");
        EXPECT_EQ(cur_year + cur_month + cur_day + cur_hour + cur_min + cur_sec, 0);
        EXPECT_EQ(t_hit + t_file + t_site + dt_site + ht_hit + mh_hit + tm_hit[0] + th_hit[0], 0u);
        EXPECT_EQ(t_xfer, 0.0);
        EXPECT_EQ(response[3].count, 0u);
        EXPECT_EQ(count_nodes(sm_htab) + count_nodes(sd_htab) + count_nodes(um_htab) +
                      count_nodes(rm_htab) + count_nodes(am_htab),
                  0);
        EXPECT_EQ(log_position_count, 0);
        EXPECT_NE(access(path.c_str(), F_OK), 0) << "moved aside";
        EXPECT_EQ(read_file(path + ".bad"), text) << "kept as it was";
        remove((path + ".bad").c_str());
    }
}

TEST_F(StateFile, FileCutShortOrWithSectionsTwiceIsRefused)
{
    std::vector<std::string> lines = lines_of(sound_text());
    const struct { const char *what; std::string text; int line; } cases[] = {
        {"empty", "", 1},
        {"cut after the counters", joined({lines.begin(), lines.begin() + 95}), 96},
        {"cut inside a URL's pair", joined({lines.begin(), lines.begin() + 100}), 101},
        {"cut before the agents' end", joined({lines.begin(), lines.begin() + 110}), 111},
        {"a section given twice", sound_text() + "[logs]\n", 114},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(restore(c.text), refused(c.line));
        EXPECT_EQ(t_hit, 0u);
        EXPECT_EQ(log_position_count, 0);
        EXPECT_EQ(read_file(path + ".bad"), c.text);
        remove((path + ".bad").c_str());
    }
}

// A node named "0" with every number 0 would be written as its table's end
// line, so the file saved from it would end the table early and be refused:
// it is refused when read. Numbers that only look like 0 ("0000", "00") are
// the same values.
TEST_F(StateFile, NodeThatWouldBeWrittenAsAnEndLineIsRefused)
{
    const struct { const char *what; std::string text; int line; } cases[] = {
        {"month site", with(95, "0 0 0 0 0000\n"), 96},
        {"day site", with(97, "0 00 0 0 0\n"), 98},
        {"URL", with(99, "0\n0 0 0 00\n"), 101},
        {"referrer", with(103, "0\n00 0\n"), 105},
        {"agent", with(107, "0\n0 00\n"), 109},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(restore(c.text), refused(c.line));
        EXPECT_EQ(t_hit, 0u);
        remove((path + ".bad").c_str());
    }
    // A node "0" with a hit is a node like any other.
    SetUp();
    // The count of 1 is all that tells this line from the end line "0 0 0 0 0"; the table then
    // holds this node and month.site.
    EXPECT_EQ(restore(with(95, "0 0 1 0 0\n")), "");
    EXPECT_EQ(count_nodes(sm_htab), 2);
}

TEST_F(StateFile, OldFormatWithoutSectionsIsRestoredForTheTimeRule)
{
    std::vector<std::string> lines = lines_of(sound_text());
    // The first 111 lines end just before "[logs]". Without any section check_dup becomes 1, while
    // a file with sections leaves it 0.
    EXPECT_EQ(restore(joined({lines.begin(), lines.begin() + 111})), "");
    EXPECT_EQ(state_refused, 0);
    EXPECT_EQ(check_dup, 1);
    EXPECT_STREQ(cur_tstamp, "19981231235958");
    EXPECT_EQ(t_hit, 5u);
    EXPECT_EQ(log_position_count, 0);
}

// What save_state writes can be told from any cut of it, at a line or inside
// one: every cut is refused (its end section is missing, cut itself, or does
// not match the bytes before it), and so is the whole file with a byte
// changed or a line added.
TEST_F(StateFile, SavedFileCutAnywhereIsRefused)
{
    ASSERT_EQ(restore(sound_text()), "");
    save_state();
    const std::string saved = read_file(path);
    ASSERT_EQ(saved, with_end(without_end(saved)));
    std::vector<std::string> damaged;
    for (size_t n = 0; n < saved.size(); n++)
        damaged.push_back(saved.substr(0, n));
    std::string changed = saved;
    changed[saved.find("month.site 0 3") + 13] = '4';  // a count that reads as well
    damaged.push_back(changed);
    damaged.push_back(saved + "\n");
    damaged.push_back(saved + "[logs]\n");
    for (const std::string &text : damaged) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes");
        SetUp();
        verbose = 0;
        restore(text);
        ASSERT_EQ(state_refused, 1);
        EXPECT_EQ(t_hit, 0u);
        EXPECT_EQ(log_position_count, 0);
        EXPECT_EQ(count_nodes(sm_htab), 0);
        EXPECT_EQ(read_file(path + ".bad"), text);
        remove((path + ".bad").c_str());
    }
    SetUp();
    EXPECT_EQ(restore(saved), "");
    EXPECT_EQ(state_refused, 0);
    EXPECT_EQ(t_hit, 5u);
}

// A file of the plain format (row 36 alone on line 95, no sections) loads:
// row 37 starts at 0, names longer than their nodes hold are cut to them,
// and the records up to its time count as counted.
TEST_F(StateFile, PlainFormatLoadsWithNamesCutToTheirNodes)
{
    const std::string site(70, 's'), url(150, 'u'), ref(300, 'r'), agent(80, 'a');
    std::string text = state_head("1998 12 31 23 59 58", "6 3 2 1 1 1 5000");
    text = text.substr(0, text.size() - 4) + "7\n" +  // line 95: row 36 alone
           site + " 0 3 2 3000\n0 0 0 0 0\n0 0 0 0 0\n/" + url + "\n0 5 0 5000\n0\n0 0 0 0\n" +
           ref + "\n0 2\n0\n0 0\n" + agent + "\n0 5\n0\n0 0\n";
    EXPECT_EQ(restore(text), "");
    EXPECT_EQ(state_refused, 0);
    EXPECT_EQ(check_dup, 1);
    EXPECT_EQ(response[36].count, 7u);
    EXPECT_EQ(response[37].count, 0u);
    EXPECT_EQ(t_hit, 6u);
    EXPECT_NE(find_node(sm_htab, site.substr(0, HNODE_CAP)), nullptr);
    EXPECT_NE(find_node(um_htab, ("/" + url).substr(0, UNODE_CAP)), nullptr);
    EXPECT_NE(find_node(rm_htab, ref.substr(0, RNODE_CAP)), nullptr);
    EXPECT_NE(find_node(am_htab, agent.substr(0, ANODE_CAP)), nullptr);
    // Lines after the agents' end are no part of that format.
    SetUp();
    EXPECT_EQ(restore(text + "[logs]\n"), refused(111));
}

TEST_F(StateFile, EarlierDamagedFilesAreNotReplaced)
{
    write_file(path + ".bad", "first\n");
    write_file(path + ".bad.1", "second\n");
    std::string text = "garbage\n";
    write_file(path, text);
    testing::internal::CaptureStderr();
    restore_state();
    // Spelled out because refused() expects ".bad", and the first free name here is ".bad.2".
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Damaged state file, not used: " + path + ", line 1\n"
              "The month starts afresh; the damaged file is kept as " + path + ".bad.2\n");
    EXPECT_EQ(read_file(path + ".bad"), "first\n");
    EXPECT_EQ(read_file(path + ".bad.1"), "second\n");
    EXPECT_EQ(read_file(path + ".bad.2"), text);
    EXPECT_EQ(state_left_alone, 0);
}

TEST_F(StateFile, DamagedFileThatCannotBeMovedIsLeftAlone)
{
    // A directory in the way of every name it could be moved to.
    ASSERT_EQ(mkdir((path + ".bad").c_str(), 0755), 0);
    // Together with ".bad" this takes 100 names, up to ".bad.99". If the search for a free name is
    // ever made longer, this loop has to grow with it, or the file will be moved after all.
    for (int i = 1; i < 100; i++)
        ASSERT_EQ(mkdir((path + ".bad." + std::to_string(i)).c_str(), 0755), 0);
    write_file(path, "garbage\n");
    verbose = 0;  // told even with -Q
    testing::internal::CaptureStderr();
    restore_state();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Damaged state file, not used: " + path + ", line 1\n"
              "Error: The damaged state file cannot be moved aside and is not replaced: " +
                  path + "\n");
    EXPECT_EQ(state_left_alone, 1);
    testing::internal::CaptureStderr();
    // With the damaged file still in place, saving has to fail rather than write over it.
    save_state();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Unable to save current run data\n");
    EXPECT_EQ(read_file(path), "garbage\n");
}

}  // namespace
