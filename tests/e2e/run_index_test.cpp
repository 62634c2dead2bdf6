// tests/e2e/run_index_test.cpp -- the index page and the history file of a
// run that starts from a history file left by earlier runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/run_support.h"

using namespace run_e2e;

namespace {

// Three records of March 1999, on days 10, 11 and 12, 1024 bytes each.
const char *const march_log =
    "a.example.com - - [10/Mar/1999:10:00:00 +0000] \"GET / HTTP/1.0\" 200 1024\n"
    "a.example.com - - [11/Mar/1999:10:00:00 +0000] \"GET / HTTP/1.0\" 200 1024\n"
    "a.example.com - - [12/Mar/1999:10:00:00 +0000] \"GET / HTTP/1.0\" 200 1024\n";

// An older history: January and February 1999, December and November 1998
// (November damaged: last day 10 before first day 20), and April 1998, which
// no later run has overwritten.
const char *const old_history =
    "1 1999 310 279 40 1000.4 1 31\n"
    "2 1999 56 28 5 10 1 28\n"
    "4 1998 30 30 3 3 1 30\n"
    "11 1998 70 35 4 9 20 10\n"
    "12 1998 100 50 7 20 10 12\n";

std::string index_row(int month, int yy, const char *name, unsigned avg_hits, unsigned avg_files,
                      unsigned sites, unsigned kb, unsigned files, unsigned hits)
{
    char buf[1024];
    snprintf(buf, sizeof buf,
             "<TR><TD><A HREF=\"usage_%02d%d.html\"><FONT SIZE=\"-1\">%s %d</FONT></A></TD>\n"
             "<TD ALIGN=right><FONT SIZE=\"-1\">%u</FONT></TD>\n"
             "<TD ALIGN=right><FONT SIZE=\"-1\">%u</FONT></TD>\n"
             "<TD ALIGN=right><FONT SIZE=\"-1\">%u</FONT></TD>\n"
             "<TD ALIGN=right><FONT SIZE=\"-1\">%u</FONT></TD>\n"
             "<TD ALIGN=right><FONT SIZE=\"-1\">%u</FONT></TD>\n"
             "<TD ALIGN=right><FONT SIZE=\"-1\">%u</FONT></TD></TR>\n",
             month, yy, name, yy, avg_hits, avg_files, sites, kb, files, hits);
    return buf;
}

} // namespace

TEST(RunIndex, RowsRunBackFromTheLatestMonthAndWrapToDecember)
{
    run_options opt;
    opt.files["statmill.hist"] = old_history;
    opt.files["march.log"] = march_log;
    run_result r = run_program(STATMILL_BIN, {"-n", "h", "march.log"}, fixed_clock(opt));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Reading history file...\n"), std::string::npos);

    // Averages are over last day - first day + 1: March 3 hits / 3 days = 1,
    // January 310 / 31 = 10 and 279 / 31 = 9, December 100 / 3 = 33 and
    // 50 / 3 = 16; the damaged November counts as one day.
    const std::string spacer = "<TR><TH HEIGHT=4></TH></TR>\n";
    const std::string rows = spacer + index_row(3, 99, "March", 1, 1, 1, 3, 3, 3)
                             + index_row(2, 99, "February", 2, 1, 5, 10, 28, 56)
                             + index_row(1, 99, "January", 10, 9, 40, 1000, 279, 310)
                             + index_row(12, 98, "December", 33, 16, 7, 20, 50, 100)
                             + index_row(11, 98, "November", 70, 35, 4, 9, 35, 70)
                             + index_row(4, 98, "April", 1, 1, 3, 3, 30, 30) + spacer;
    const std::string &index = r.files["index.html"];
    EXPECT_NE(index.find(rows), std::string::npos) << index;
    // Totals: hits 3+56+310+100+70+30, files 3+28+279+50+35+30, and
    // kilobytes 3+10+1000.4+20+9+3 = 1045.4.
    EXPECT_NE(index.find("<TH BGCOLOR=\"#C0C0C0\" ALIGN=right><FONT SIZE=\"-1\">1045</FONT></TH>\n"
                         "<TH BGCOLOR=\"#C0C0C0\" ALIGN=right><FONT SIZE=\"-1\">425</FONT></TH>\n"
                         "<TH BGCOLOR=\"#C0C0C0\" ALIGN=right><FONT SIZE=\"-1\">569</FONT></TH>"
                         "</TR>\n"),
              std::string::npos);
    EXPECT_EQ(index.find("-"  "1</FONT>"), std::string::npos);  // nothing negative

    // January first, March added, kilobytes rounded; the damaged slot kept.
    EXPECT_EQ(r.files["statmill.hist"], "1 1999 310 279 40 1000 1 31\n"
                                        "2 1999 56 28 5 10 1 28\n"
                                        "3 1999 3 3 1 3 10 12\n"
                                        "4 1998 30 30 3 3 1 30\n"
                                        "11 1998 70 35 4 9 20 10\n"
                                        "12 1998 100 50 7 20 10 12\n");
}

TEST(RunIndex, SlotsWithTheLastDayFarBeforeTheFirstShowNoNegativeFigures)
{
    static const char *const slots[] = {
        "2 1999 56 28 5 10 31 1\n",  // days would be -29
        "2 1999 56 28 5 10 2 1\n",   // days would be 0
        "2 1999 56 28 5 10 31 30\n",  // days would be 0
    };
    for (const char *slot : slots) {
        SCOPED_TRACE(slot);
        run_options opt;
        opt.files["statmill.hist"] = slot;
        opt.files["march.log"] = march_log;
        run_result r = run_program(STATMILL_BIN, {"-Q", "-n", "h", "march.log"}, fixed_clock(opt));
        ASSERT_EQ(r.status, 0);
        EXPECT_NE(r.files["index.html"].find(index_row(2, 99, "February", 56, 28, 5, 10, 28, 56)),
                  std::string::npos);
    }
}

TEST(RunIndex, HistoryFileThatCannotBeWrittenLeavesTheRestOfTheRun)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/statmill.hist").c_str(), 0755), 0);
    run_options opt;
    opt.files["march.log"] = march_log;
    // Not read (-i): a history that is there but cannot be read would end
    // the run before it reads its log.
    run_result r = run_en(dir, {"-p", "-i", "-n", "h", "march.log"}, opt);
    EXPECT_EQ(r.status, 3);  // a scheduler learns of the lost history
    EXPECT_NE(r.err.find("Error: Unable to write history file statmill.hist\n"), std::string::npos)
        << r.err;
    for (const char *name : {"usage_0399.html", "index.html", "usage.gif", "statmill.current"})
        EXPECT_EQ(r.files.count(name), 1u) << name;
    EXPECT_NE(r.files["index.html"].find(index_row(3, 99, "March", 1, 1, 1, 3, 3, 3)),
              std::string::npos);
    EXPECT_NE(r.out.find("3 records in "), std::string::npos) << r.out;
}

TEST(RunIndex, DamagedHistoryRowsAreKeptAsideAndTheOthersUsed)
{
    // A row cut short and a garbled one: each named, even with -Q; the file
    // kept as it was; the rows that read on the index page and in the new
    // history; exit code 4.
    const std::string damaged = std::string(old_history) + "7 1998 33\n" + "x\n";
    run_options opt;
    opt.files["statmill.hist"] = damaged;
    opt.files["march.log"] = march_log;
    temp_dir t;
    run_result r = run_en(t.path + "/work", {"-Q", "-n", "h", "march.log"}, opt);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: Ignoring invalid history record (mth=7): statmill.hist, line 6\n"
                     "Error: Ignoring invalid history record (mth=0): statmill.hist, line 7\n"
                     "The other rows are used; the damaged file is kept as statmill.hist.bad\n");
    EXPECT_EQ(r.files["statmill.hist.bad"], damaged);
    EXPECT_EQ(r.files["statmill.hist"], std::string("1 1999 310 279 40 1000 1 31\n"
                                                     "2 1999 56 28 5 10 1 28\n"
                                                     "3 1999 3 3 1 3 10 12\n"
                                                     "4 1998 30 30 3 3 1 30\n"
                                                     "11 1998 70 35 4 9 20 10\n"
                                                     "12 1998 100 50 7 20 10 12\n"));
    EXPECT_NE(r.files["index.html"].find(index_row(2, 99, "February", 2, 1, 5, 10, 28, 56)),
              std::string::npos);
    // The next run finds the history whole.
    opt.files.erase("statmill.hist");
    run_result next = run_en(t.path + "/work", {"-Q", "-n", "h", "march.log"}, opt);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(next.files["statmill.hist"] == r.files["statmill.hist"]);
}
