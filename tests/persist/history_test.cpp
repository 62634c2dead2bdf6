// tests/persist/history_test.cpp -- the history file: reading, writing, damage.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/settings.h"
#include "persist/history.h"
#include "persist/safe_file.h"
#include "support/run_program.h"

namespace {

// Checks how get_history and put_history carry month rows between a text file and twelve global
// slots, including what happens when the file is damaged, unreadable or not a regular file. Each
// test fills slots or writes a file in its own temporary directory, makes the calls, then compares
// slots, file contents and captured output. The hist_ arrays, hist_fname and verbose are globals
// that outlive a test, so SetUp resets them before each one. hist_fname points into the buffer of
// path, so path must not change while the history functions are in use.
struct HistoryFile : testing::Test {
    temp_dir dir;
    std::string path;
    void SetUp() override
    {
        reset_settings();
        verbose = 1;
        path = dir.path + "/statmill.hist";
        hist_fname = path.c_str();
        get_history();  // no file yet: all slots empty
    }
    void fill(int slot, int year, uint32_t hits, double kb, int fday, int lday)
    {
        // Slots count from 0 and months from 1, so slot 10 holds month 11.
        hist_month[slot] = slot + 1;
        hist_year[slot] = year;
        hist_hit[slot] = hits;
        hist_files[slot] = hits / 2;
        hist_site[slot] = 3;
        hist_xfer[slot] = kb;
        hist_fday[slot] = fday;
        hist_lday[slot] = lday;
    }
};

// A slot counts as empty only when all eight of its values are zero, so one leftover field is
// enough to fail.
bool all_slots_empty()
{
    for (int i = 0; i < 12; i++)
        if (hist_month[i] || hist_year[i] || hist_hit[i] || hist_files[i] || hist_site[i] ||
            hist_xfer[i] != 0.0 || hist_fday[i] || hist_lday[i])
            return false;
    return true;
}

TEST_F(HistoryFile, WritesFilledSlotsJanuaryFirst)
{
    fill(10, 1998, 100, 10.0, 1, 30);   // November and December of one year,
    fill(11, 1998, 200, 1234.6, 1, 31); // January of the next
    fill(0, 1999, 50, 0.4, 1, 12);
    fill(4, 1998, 0, 99.0, 1, 31);      // month set but no hits: not written
    testing::internal::CaptureStdout();
    verbose = 2;
    put_history();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saving history information...\n");
    // Rows come in slot order whatever the year, so January 1999 stands before November 1998.
    // Kilobytes are written rounded to whole numbers: 0.4 gives 0 and 1234.6 gives 1235. The files
    // column is half the hits from fill, 50 / 2 = 25.
    EXPECT_EQ(read_file(path), "1 1999 50 25 3 0 1 12\n"
                               "11 1998 100 50 3 10 1 30\n"
                               "12 1998 200 100 3 1235 1 31\n");
}

TEST_F(HistoryFile, ReadsLinesIntoSlotsTheLaterWins)
{
    // Both March rows go to slot 2, and the second must replace every field of the first. The
    // December row carries the largest 32-bit hit count and ends in a blank and a carriage return,
    // which must not make it invalid.
    write_file(path, "3 1997 10 5 2 7.5 1 31\n"
                     "3 1998 20 6 4 1.25 2 28\n"
                     "12 1998 4294967295 0 1 0 31 31 \r\n");  // blanks after the fields
    testing::internal::CaptureStdout();
    verbose = 2;
    EXPECT_EQ(get_history(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading history file...\n");
    EXPECT_EQ(hist_damaged, 0);
    EXPECT_EQ(hist_month[2], 3);
    EXPECT_EQ(hist_year[2], 1998);
    EXPECT_EQ(hist_hit[2], 20u);
    EXPECT_EQ(hist_files[2], 6u);
    EXPECT_EQ(hist_site[2], 4u);
    EXPECT_DOUBLE_EQ(hist_xfer[2], 1.25);
    EXPECT_EQ(hist_fday[2], 2);
    EXPECT_EQ(hist_lday[2], 28);
    EXPECT_EQ(hist_hit[11], 4294967295u);
}

TEST_F(HistoryFile, MissingFileGivesEmptySlots)
{
    // Slot 3 is filled first, so the test shows that a missing file clears old values and does not
    // merely leave empty slots alone.
    fill(3, 1998, 5, 1.0, 1, 2);
    testing::internal::CaptureStdout();
    verbose = 2;
    get_history();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "History file not found...\n");
    EXPECT_TRUE(all_slots_empty());
}

// A row that does not read back as put_history writes it is not used: it
// is named with its line, even with -Q, the file is kept aside before the
// rows that read replace it, and the run ends with exit code 4.
TEST_F(HistoryFile, BadRowsAreNamedAndTheFileKeptAside)
{
    // mth is the number the message must show: the row's first field even when a later field is
    // the bad one, 0 when the row does not start with a number, and 2147483647 for a month too
    // large for an int. The row with the NUL byte needs its explicit length of 20, 19 characters
    // and the NUL, because a plain C string would end before it.
    static const struct { std::string line; int mth; } cases[] = {
        {"13 1998 10 5 2 7 1 31", 13},
        {"0 1998 10 5 2 7 1 31", 0},
        {"-2 1998 10 5 2 7 1 31", -2},
        {"", 0},
        {"Mar 1998 10 5 2 7 1 31", 0},
        {"99999999999 1998 1 1 1 1 1 1", 2147483647},
        {"3 1998 -5 5 2 7 1 31", 3},           // negative hits
        {"3 1998 4294967296 5 2 7 1 31", 3},   // hits beyond 32 bits
        {"3 1998 1 99999999999999999999 2 7 1 31", 3},
        {"3 -1 10 5 2 7 1 31", 3},             // year
        {"3 10000 10 5 2 7 1 31", 3},
        {"3 1998 10 5 2 -7 1 31", 3},          // kilobytes
        {"3 1998 10 5 2 nan 1 31", 3},
        {"3 1998 10 5 2 1e300 1 31", 3},
        {"3 1998 10 5 2 7 0 31", 3},           // days
        {"3 1998 10 5 2 7 1 32", 3},
        {"3 1998 77", 3},                      // fields missing: a row cut short
        {"3 1998 12 x 9 9 9 9", 3},            // text among the numbers
        {"3 1998 12 9 9 9 9 9 x", 3},          // or after them
        {std::string("3 1998 12 9 9 9 9 9\0", 20), 3},  // a NUL byte (a block of zeros)
        {"3 1998 5 5 5 5 1 2" + std::string(5000, ' '), 3},  // longer than a line can be
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        // From the second case on the file exists, so this reads the two good rows that
        // put_history left in the case before. It also sets verbose back to 1, which is why 0 is
        // set after it.
        SetUp();
        verbose = 0;
        std::string text = "1 1999 50 25 3 0 1 12\n" + c.line + "\n6 1998 7 7 7 7 1 2\n";
        write_file(path, text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_history(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Error: Ignoring invalid history record (mth=" + std::to_string(c.mth) +
                      "): " + path + ", line 2\n"
                      "The other rows are used; the damaged file is kept as " + path + ".bad\n");
        EXPECT_EQ(hist_damaged, 1);
        EXPECT_EQ(hist_hit[0], 50u);
        EXPECT_EQ(hist_hit[5], 7u);
        EXPECT_EQ(hist_month[2], 0) << "nothing of the bad row is used";
        EXPECT_EQ(read_file(path + ".bad"), text);
        put_history();
        EXPECT_EQ(read_file(path), "1 1999 50 25 3 0 1 12\n6 1998 7 7 7 7 1 2\n");
        EXPECT_EQ(read_file(path + ".bad"), text) << "the copy kept aside stays as it was";
        // Each case expects its copy under the plain .bad name, so that name must be free again
        // for the next one.
        remove((path + ".bad").c_str());
    }
}

TEST_F(HistoryFile, TailOfAnOverlongLineIsNoLineOfItsOwn)
{
    // The tail is a valid April row by itself. If the reader took up again in the middle of the
    // long line, it would fill slot 3.
    std::string tail = "4 1998 9 9 9 9 1 2";
    write_file(path, "3 1998 5 5 5 5 1 2" + std::string(5000, ' ') + tail + "\n" +
                         "6 1998 7 7 7 7 1 2\n");
    verbose = 0;
    testing::internal::CaptureStderr();
    get_history();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(", line 1\n"), std::string::npos);
    EXPECT_EQ(hist_month[2], 0);  // the overlong row is not used
    EXPECT_EQ(hist_month[3], 0);  // and its tail did not become April
    EXPECT_EQ(hist_hit[5], 7u);
}

TEST_F(HistoryFile, DamagedFileThatCannotBeKeptAsideIsNotReplaced)
{
    // Directories take .bad and .bad.1 to .bad.99, a hundred names, so no name is left for the
    // copy.
    ASSERT_EQ(mkdir((path + ".bad").c_str(), 0755), 0);
    for (int i = 1; i < 100; i++)
        ASSERT_EQ(mkdir((path + ".bad." + std::to_string(i)).c_str(), 0755), 0);
    write_file(path, "garbage\n1 1999 50 25 3 0 1 12\n");
    verbose = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_history(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Ignoring invalid history record (mth=0): " + path + ", line 1\n"
              "Error: The damaged history file cannot be kept aside and is not replaced: " +
                  path + "\n");
    // The good row is still used in this run; only the writing is refused, so the garbage line
    // stays in the file.
    EXPECT_EQ(hist_hit[0], 50u);
    testing::internal::CaptureStderr();
    put_history();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to write history file " + path + "\n");
    EXPECT_EQ(read_file(path), "garbage\n1 1999 50 25 3 0 1 12\n");
}

TEST_F(HistoryFile, FailedWriteKeepsThePreviousFile)
{
    // The rename fails when the history name is a directory; no temporary file is left.
    std::string sub = dir.path + "/hist.d";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    write_file(sub + "/keep", "kept");
    hist_fname = sub.c_str();
    fill(1, 1999, 9, 1.0, 1, 2);
    // The counter may already hold failures from earlier tests, so only its growth by one is
    // checked.
    unsigned failures = safe_failures;
    verbose = 0;  // a lost history is told even with -Q
    testing::internal::CaptureStderr();
    put_history();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to write history file " + sub + "\n");
    EXPECT_EQ(read_file(sub + "/keep"), "kept");
    EXPECT_EQ(safe_failures, failures + 1);
    size_t entries = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path))
        entries += e.path().filename() != "hist.d";
    EXPECT_EQ(entries, 0u) << "no temporary file is left behind";
}

TEST_F(HistoryFile, FileThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    std::string outside = dir.path + "/outside";
    // The target holds a valid row, so empty slots afterwards prove that the link was not followed
    // for reading.
    write_file(outside, "1 1999 50 25 3 0 1 12\n");
    ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
    verbose = 0;  // the run ends: told even with -Q
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_history(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Not a regular file, left alone: " + path + "\n");
    EXPECT_TRUE(all_slots_empty());
    fill(1, 1999, 9, 1.0, 1, 2);
    testing::internal::CaptureStderr();
    put_history();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to write history file " + path + "\n");
    EXPECT_EQ(read_file(outside), "1 1999 50 25 3 0 1 12\n");
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the regular file
    // behind it.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(HistoryFile, FileThatCannotBeReadIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "run as root: a file without read permission can still be read";
    write_file(path, "1 1999 50 25 3 0 1 12\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_history(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Unable to open file " + path + "\n");
    // With a filled slot there is a row to write. Replacing a file by rename needs write
    // permission on the directory, not on the file, so mode 0 alone would not protect the old
    // months; put_history itself has to refuse.
    fill(1, 1999, 9, 1.0, 1, 2);
    testing::internal::CaptureStderr();
    put_history();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to write history file " + path + "\n");
    // Read permission has to come back before the test can look at the contents.
    chmod(path.c_str(), 0644);
    EXPECT_EQ(read_file(path), "1 1999 50 25 3 0 1 12\n") << "its months are not lost";
}

TEST_F(HistoryFile, WrittenFileReadsBackTheSame)
{
    // The hits exceed a signed 32-bit number and the kilobytes an unsigned one. The kilobytes are
    // whole, so rounding on writing loses nothing. Days 3 to 17, both counted, make 17 - 3 + 1 =
    // 15.
    fill(6, 2001, 4000000000u, 5.0e9, 3, 17);
    put_history();
    get_history();
    EXPECT_EQ(hist_month[6], 7);
    EXPECT_EQ(hist_hit[6], 4000000000u);
    EXPECT_DOUBLE_EQ(hist_xfer[6], 5.0e9);
    EXPECT_EQ(hist_days(6), 15);
}

TEST(HistDays, NeverBelowOne)
{
    // Both end days count, so 1..31 gives 31 and 5..5 gives 1. For 10..3 the sum would be -6, and
    // the result is held at 1.
    static const struct { int fday, lday, want; } cases[] = {
        {1, 31, 31}, {5, 5, 1}, {10, 3, 1}, {0, 0, 1},
    };
    for (const auto &c : cases) {
        hist_fday[0] = c.fday;
        hist_lday[0] = c.lday;
        EXPECT_EQ(hist_days(0), c.want) << c.fday << ".." << c.lday;
    }
    EXPECT_EQ(hist_days(12), 1);  // no slot 12
}

}  // namespace
