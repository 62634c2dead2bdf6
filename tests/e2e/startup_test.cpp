// tests/e2e/startup_test.cpp -- options, usage and version output, opening
// the log and the output directory, progress lines and the run summary.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "support/run_program.h"

// Runs the built program with chosen arguments, standard input and files, then compares the exit
// status, both output streams and the files left behind with what is expected. The first string of
// the braces is the standard input, which is the log when no operand names one, and the last holds
// files by name. Text that changes from run to run goes through mask_console or mask_seconds
// first. GOOD is one valid record that gives a report for December 1998; tests add junk or header
// lines to it to steer the counts.
static const std::string GOOD =
    "a.b.de - - [23/Dec/1998:14:07:59 -0500] \"GET / HTTP/1.0\" 200 1043\n";
// The # is what the masking functions leave in place of the elapsed time, so a slow run compares
// equal to a fast one.
static const std::string SECONDS = " in # seconds\n";

TEST(StartUp, HelpPrintsUsageAndEnds)
{
    // Options before -h must not silence the help, and -h ahead of -v must win. x.log is not
    // supplied, so an attempt to open it would show on the error stream.
    static const std::vector<std::string> arg_sets[] = {{"-h"}, {"-q", "-h"}, {"-Q", "-h", "x.log"},
                                                        {"-h", "-v"}};
    for (const auto &args : arg_sets) {
        // For the one-element set 1 % 1 is 0, so -h is named twice instead of reading past the
        // end; longer sets give index 1.
        SCOPED_TRACE(args[0] + " " + args[1 % args.size()]);
        run_result r = run_program(STATMILL_BIN, args, {GOOD, {}, {}});
        // Help ends with status 1, as errors do; the empty error stream is what sets it apart.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        std::vector<std::string> l = lines_of(r.out);
        // The 25 help lines statmill has always had, then one for each option
        // added since.
        ASSERT_EQ(l.size(), 30u);
        EXPECT_EQ(l[0], std::string("Usage: ") + STATMILL_BIN + " [options] [log file ...]");
        EXPECT_EQ(l[1], "-h        = print this help message");
        // The 30 lines are the usage line at 0, the old help at 1 to 25 and four added options at
        // 26 to 29. A new option line changes the count above and perhaps these indices.
        EXPECT_EQ(l[25], "-U num    = Display num top URL's");
        EXPECT_EQ(l[26], "-L file   = countries of numeric addresses from database 'file' (or auto)");
        EXPECT_EQ(l[27], "-j num    = use num threads (0: processors less two, 3 to 8)");
        EXPECT_EQ(l[28], "-F format = log format: auto, a preset (combined, w3c, caddy ...) or a format string");
        EXPECT_EQ(l[29], "-J        = write the figures as JSON too (usage_YYYYMM.json, index.json)");
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_TRUE(r.files.empty());
    }
}

TEST(StartUp, VersionPrintsBannerAndNotice)
{
    // The banner and notice were asked for by name, so the -Q before them must not hide them.
    for (const char *opt : {"-v", "-V"}) {
        SCOPED_TRACE(opt);
        run_result r = run_program(STATMILL_BIN, {"-Q", opt}, {GOOD, {}, {}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        std::vector<std::string> l = lines_of(r.out);
        ASSERT_EQ(l.size(), 3u) << r.out;
        EXPECT_EQ(mask_console(l[0]), "Statmill V1.20-11 (#) English");
        EXPECT_NE(l[0].find(") English"), std::string::npos);
        EXPECT_NE(l[1].find("statmill"), std::string::npos) << l[1];
        EXPECT_EQ(l[2], "");
        // One newline ends the notice and the other is the empty third line. The size assertion
        // above also guarantees the two characters that substr needs.
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
        EXPECT_TRUE(r.files.empty());
    }
}

TEST(StartUp, MissingLogFileEnds)
{
    for (const char *quiet : {"-q", "-Q"}) {
        SCOPED_TRACE(quiet);
        // Standard input holds a valid log, so falling back to it when the named file is missing
        // would give status 0 and written pages.
        run_result r = run_program(STATMILL_BIN, {quiet, "no-such.log"}, {GOOD, {}, {}});
        EXPECT_EQ(r.status, 1);
        // Errors that end the run get through -Q, which hides mere warnings.
        EXPECT_EQ(r.err, "Error: Can't open log file no-such.log\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.files.empty());
    }
}

TEST(StartUp, OutputDirectoryThatCannotBeEntered)
{
    for (const char *quiet : {"-q", "-Q"}) {
        SCOPED_TRACE(quiet);
        run_result r = run_program(STATMILL_BIN, {quiet, "-o", "no-dir"}, {GOOD, {}, {}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: Can't change directory to no-dir\n");
        // Here the name exists but is a regular file; the message must be the same as for a
        // missing directory.
        r = run_program(STATMILL_BIN, {quiet, "-o", "plain"}, {GOOD, {}, {{"plain", "x"}}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: Can't change directory to plain\n");
    }
}

TEST(StartUp, ProgressLinesInOrder)
{
    temp_dir t;
    // The program enters the output directory but does not create it, so it has to be there before
    // the run.
    std::filesystem::create_directories(t.path + "/work/out");
    // Standard input is empty here, so the one record counted can come only from in.log.
    run_result r = run_in(t.path + "/work", STATMILL_BIN,
                          {"-n", "www.test", "-i", "-o", "out", "in.log"},
                          {"", {}, {{"in.log", GOOD}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Comparing the whole text at once checks the order and also that no other line appears. The
    // history line comes from -i, and the format is clf because GOOD ends after the size, without
    // referrer and agent fields.
    EXPECT_EQ(mask_console(r.out), "Statmill V1.20-11 (#) English\n"
                                   "Using logfile in.log\n"
                                   "Creating output in out\n"
                                   "Hostname for reports is 'www.test'\n"
                                   "Ignoring previous history...\n"
                                   "Log format: clf\n"
                                   "Generating report for December 1998\n"
                                   "Generating summary report\n"
                                   "Saving history information...\n"
                                   "1 records" + SECONDS);
}

TEST(StartUp, StandardInputAndCurrentDirectory)
{
    run_result r = run_program(STATMILL_BIN, {}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> l = lines_of(r.out);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[1], "Using logfile STDIN");
    EXPECT_EQ(l[2], "Creating output in current directory");
    EXPECT_EQ(l[3].rfind("Hostname for reports is '", 0), 0u) << l[3];
    // Without -n the name depends on the machine, so only its surroundings can be checked. The
    // form with empty quotes is 26 characters long; anything longer means that a name was found.
    EXPECT_GT(l[3].size(), strlen("Hostname for reports is ''"));
    EXPECT_EQ(l[3].back(), '\'');
}

TEST(StartUp, OptionsParsedLeftToRight)
{
    static const struct { const char *name; std::vector<std::string> args; std::string out, err; } cases[] = {
        // -Q -q: the last one wins, so warnings show (of log lines, how many
        // there were) and progress does not.
        {"-Q -q", {"-Q", "-q"}, "", "Skipping bad record: 1 in all\n"},
        {"-q -Q", {"-q", "-Q"}, "", ""},
        {"every operand is a log", {"-q", "-d", "-T", "in.log", "other.log"}, "4 records (1 bad)",
         "Skipping bad record (in.log:3):\njunk\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With no operand the standard input is read, and its junk line gives the one bad record.
        // The last case reads both files instead: three lines of in.log and one of other.log make
        // 4 records with 1 bad, since an x before GOOD only changes the host name. Were standard
        // input read too, the total would be 6.
        run_result r = run_program(STATMILL_BIN, c.args,
                                   {GOOD + "junk\n", {}, {{"in.log", GOOD + GOOD + "junk\n"},
                                                         {"other.log", "x" + GOOD}}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            // Only the case with -T expects a summary, so the tail is added here and not to the
            // cases that expect silence.
            EXPECT_EQ(mask_seconds(r.out), c.out + SECONDS);
        }
    }
}

TEST(StartUp, CommandLineThatCannotBeDoneEndsBeforeAnythingIsRead)
{
    // Once passed over in silence (or read as 0, or a table that could not
    // be allocated): now the message, the usage hint, exit code 1, nothing
    // read and nothing written, whatever -Q says.
    const std::string hint = std::string("For the options, try '") + STATMILL_BIN + " -h'\n";
    const std::string bin = std::string(STATMILL_BIN) + ": ";
    // Values just past a limit (100001, 6, 65) pin the ranges, and 2147483648 is one more than a
    // signed 32-bit integer holds, so it must not wrap into range. A number may be attached to its
    // letter, as in -R10x, but must be digits to its end. An argument starting with a dash, as in
    // -S -5, is taken as the value, not as another option. The empty argument of -C counts as
    // present but is no number, which leaves two spaces in the message.
    static const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"-z"}, "unknown option -z"},
        {{"-Q", "-T", "-z"}, "unknown option -z"},
        {{"-q", "-n"}, "missing argument for -n"},
        {{"-c"}, "missing argument for -c"},
        {{"-S", "abc"}, "invalid number for -S abc (0-100000)"},
        {{"-Q", "-S", "-5"}, "invalid number for -S -5 (0-100000)"},
        {{"-U", "100001"}, "invalid number for -U 100001 (0-100000)"},
        {{"-A", "2147483648"}, "invalid number for -A 2147483648 (0-100000)"},
        {{"-R10x"}, "invalid number for -R 10x (0-100000)"},
        {{"-C", ""}, "invalid number for -C  (0-100000)"},
        {{"-M", "6"}, "invalid number for -M 6 (0-5)"},
        {{"-j", "65"}, "invalid number for -j 65 (0-64)"},
        {{"-j", "-1"}, "invalid number for -j -1 (0-64)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        // The junk line is a probe: in the cases without -Q, reading the log would add a warning
        // to the error stream.
        run_result r = run_program(STATMILL_BIN, c.args, {GOOD + "junk\n", {}, {}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, bin + c.said + "\n" + hint);
        EXPECT_TRUE(r.files.empty());
    }
    // A configuration file named with -c that cannot be read: missing, a
    // directory, a device. One that is read before it still is not applied
    // to any log, for none is read.
    static const char *const unreadable[] = {"missing.conf", ".", "/dev/zero"};
    // Opening alone does not settle it: a directory can often be opened but not read as text, and
    // /dev/zero never comes to an end.
    for (const char *name : unreadable) {
        SCOPED_TRACE(name);
        run_result r = run_program(STATMILL_BIN, {"-Q", "-c", "good.conf", "-c", name},
                                   {GOOD, {}, {{"good.conf", "TopSites 5\n"}}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("Error: Unable to open configuration file ") + name + "\n" +
                             hint);
        // Files put there by the test are listed with those the program leaves, so a count of 1
        // means that it added none, not even a lock.
        EXPECT_EQ(r.files.size(), 1u);  // good.conf, the test's own
    }
}

TEST(StartUp, TopTableAskedForMoreRowsThanItFills)
{
    // 100,000 rows of every table asked for: the slots are taken as rows
    // fill, so the run is the run with the default rows.
    run_result want = run_program(STATMILL_BIN, {"-Q", "-n", "h"}, {GOOD, {}, {}});
    // 100000 is the highest value the options accept.
    run_result r = run_program(STATMILL_BIN,
                               {"-Q", "-n", "h", "-S", "100000", "-U", "100000", "-R", "100000",
                                "-A", "100000", "-C", "100000"},
                               {GOOD, {}, {}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Without this check two runs that both wrote nothing would compare equal. The name is the
    // month and two-digit year of GOOD, 12 and 98.
    EXPECT_EQ(r.files.count("usage_1298.html"), 1u);
    // This has to come before the loop, because looking up a missing name with [] adds an empty
    // entry and would change the size.
    EXPECT_EQ(r.files.size(), want.files.size());
    for (const auto &f : want.files)
        EXPECT_EQ(r.files[f.first], f.second) << f.first;
    // Zero, the lower end of the range, must be accepted without complaint.
    r = run_program(STATMILL_BIN, {"-Q", "-S", "0", "-R", "0"}, {GOOD, {}, {}});
    EXPECT_EQ(r.err, "");
}

TEST(StartUp, SummaryNamesOnlyNonZeroCounts)
{
    // Every line counts as a record, whatever becomes of it. In the last case the header, GOOD,
    // junk and the blank line make 4: one ignored and two bad, as the blank line is bad too.
    static const struct { const char *name; std::string input, want; } cases[] = {
        {"all good", GOOD + GOOD, "2 records"},
        {"bad", GOOD + "junk\n", "2 records (1 bad)"},
        {"ignored", "format=x\n" + GOOD, "2 records (1 ignored)"},
        {"ignored and bad", "format=x\n" + GOOD + "junk\n\n", "4 records (1 ignored, 2 bad)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(STATMILL_BIN, {"-Q", "-T"}, {c.input, {}, {}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(mask_seconds(r.out), c.want + SECONDS);
    }
}

TEST(StartUp, SummaryFollowsVerboseAndTiming)
{
    // The summary goes with the progress lines, so -q hides it; -T asks for it separately and
    // brings it back.
    run_result r = run_program(STATMILL_BIN, {"-q"}, {GOOD, {}, {}});
    EXPECT_EQ(r.out, "");
    r = run_program(STATMILL_BIN, {"-q", "-T"}, {GOOD, {}, {}});
    EXPECT_EQ(mask_seconds(r.out), "1 records" + SECONDS);
    r = run_program(STATMILL_BIN, {"-Q"}, {GOOD, {}, {}});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

TEST(StartUp, NoValidRecordEndsWithoutWriting)
{
    // Each input ends with nothing to count for a different reason: no lines, unreadable ones
    // including one of 5000 characters, or a header followed by a day 32 that no month has.
    static const struct { const char *name; std::string input; } logs[] = {
        {"empty", ""},
        {"only bad lines", "junk\n\n" + std::string(5000, 'x') + "\n"},
        {"header and bad dates", "format=x\nh - - [32/Dec/1998:14:07:59 -0500] \"GET /\" 200 1\n"},
    };
    // The message goes to standard output and passes -q but not -Q, and -T does not bring a
    // summary back when nothing was counted.
    static const struct { std::vector<std::string> args; std::string out; } modes[] = {
        {{"-q"}, "No valid records found!\n"},
        {{"-Q"}, ""},
        {{"-Q", "-T"}, ""},
    };
    for (const auto &l : logs)
        for (const auto &m : modes) {
            SCOPED_TRACE(std::string(l.name) + " " + m.args[0]);
            run_result r = run_program(STATMILL_BIN, m.args, {l.input, {}, {}});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, m.out);
            // The count of a name is 0 or 1, so this holds whether or not the lock file remains,
            // and fails on any other file.
            EXPECT_EQ(r.files.size(), r.files.count("statmill.lock")) << "nothing but the lock";
        }
    run_result r = run_program(STATMILL_BIN, {"-n", "t"}, {"", {}, {}});
    std::vector<std::string> l = lines_of(r.out);
    // Banner, log, output directory, host name, history, format and the closing message make 7
    // lines; a report or summary line would raise the number.
    ASSERT_EQ(l.size(), 7u) << r.out;
    EXPECT_EQ(l[3], "Hostname for reports is 't'");
    EXPECT_EQ(l[4], "History file not found...");
    EXPECT_EQ(l[5], "Log format: combined");  // nothing to choose from: what it always read
    EXPECT_EQ(l[6], "No valid records found!");
}
