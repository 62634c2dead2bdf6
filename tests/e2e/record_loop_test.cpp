// tests/e2e/record_loop_test.cpp -- the record loop through the program:
// oversized lines, header lines, bad records and their messages.
#include <gtest/gtest.h>

#include <string>

#include "e2e/console_text.h"
#include "support/run_program.h"

// Feeds small logs to the program and checks what it reports about their lines: the messages on
// standard error and the counts in the last line of standard output. Input goes through
// run_program, as standard input or as a named log, and summary_of cuts the output down to the
// counts so that they compare exactly. GOOD carries its own line feed, so it can stand before or
// after a bad line. It also supplies the valid record without which a run ends with status 1.
static const std::string GOOD =
    "a.b.de - - [23/Dec/1998:14:07:59 -0500] \"GET / HTTP/1.0\" 200 1043\n";

// The run summary's counts, from the last line: "N records (..) ".
static std::string summary_of(const std::string &out)
{
    // The time taken differs between runs, so it is masked before the split: "2 records (1 bad) in
    // 0.01 seconds" becomes "2 records (1 bad) in # seconds".
    std::vector<std::string> l = lines_of(mask_seconds(out));
    const std::string tail = "in # seconds";
    // The order of these tests matters: an empty output gives no lines, so neither l.back() nor
    // out.back() is reached, and the size test keeps the subtraction below from wrapping. The line
    // feed is looked for in out because lines_of drops it.
    if (l.empty() || l.back().size() < tail.size() ||
        l.back().compare(l.back().size() - tail.size(), tail.size(), tail) != 0 ||
        out.back() != '\n')
        return "<no summary>";
    // The space before the tail stays, so expected counts end in a space, as in "2 records ".
    return l.back().substr(0, l.back().size() - tail.size());
}

// How often what stands in s.
static size_t times_in(const std::string &s, const std::string &what)
{
    // The search resumes one character after each hit, so overlapping hits would count too.
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

// One row of CountsAndReportsEachLine. The text in err must equal standard error byte for byte,
// and summary is compared with the result of summary_of, trailing space included.
struct loop_case {
    const char *name;
    std::string input;
    std::vector<std::string> args;
    std::string err;
    std::string summary;
};

// Bad and ignored lines do not make a run fail: each row expects status 0, with the lines counted
// in the summary.
TEST(RecordLoop, CountsAndReportsEachLine)
{
    const std::string big = "Error: Skipping oversized log record (STDIN:1)\n";
    // The size limit lies between the 4093 and 4094 rows. 4093 characters and a line feed are read
    // whole, so the line is parsed and gives a host name warning and a bad record; one character
    // more gives the oversized message alone. The long valid line has 4072 characters and stays
    // below the limit. With -d the line is echoed as read and one line feed is added, so "junk"
    // without its own ends in one and a complete line in two.
    const loop_case cases[] = {
        {"5000 characters", std::string(5000, 'x') + "\n" + GOOD, {}, big, "2 records (1 bad) "},
        {"4094 and line feed", std::string(4094, 'x') + "\n" + GOOD, {}, big, "2 records (1 bad) "},
        {"4095 and line feed", std::string(4095, 'x') + "\n" + GOOD, {}, big, "2 records (1 bad) "},
        {"4096 and line feed", std::string(4096, 'x') + "\n" + GOOD, {}, big, "2 records (1 bad) "},
        {"9000 characters", std::string(9000, 'x') + "\n" + GOOD + GOOD, {}, big,
         "3 records (1 bad) "},
        {"4093 and line feed is read whole", std::string(4093, 'x') + "\n" + GOOD, {},
         "Warning: Truncating oversized hostname (STDIN:1)\nSkipping bad record (STDIN:1)\n",
         "2 records (1 bad) "},
        {"long valid line", GOOD.substr(0, GOOD.size() - 1) + " \"-\" \"" + std::string(4000, 'a') +
         "\"\n" + GOOD, {}, "", "2 records "},
        {"oversized line at the end without line feed", GOOD + std::string(5000, 'x'), {},
         "Error: Skipping oversized log record (STDIN:2)\n", "2 records (1 bad) "},
        {"line numbers count oversized lines", std::string(5000, 'x') + "\nbad\n" + GOOD, {},
         big + "Skipping bad record (STDIN:2)\n", "3 records (2 bad) "},
        {"empty line", "\n" + GOOD, {}, "Skipping bad record (STDIN:1)\n", "2 records (1 bad) "},
        {"header line", "format=%Ses->client.ip% - %Req->vars.auth-user%\n" + GOOD, {}, "",
         "2 records (1 ignored) "},
        {"header text on the second line", GOOD + "format=x\n", {}, "Skipping bad record (STDIN:2)\n",
         "2 records (1 bad) "},
        {"bad record with debug", GOOD + "not a record\n", {"-d"},
         "Skipping bad record (STDIN:2):\nnot a record\n\n", "2 records (1 bad) "},
        {"bad record at the end without line feed, with debug", GOOD + "junk", {"-d"},
         "Skipping bad record (STDIN:2):\njunk\n", "2 records (1 bad) "},
        {"bad date", GOOD + "h - - [23/Dec/1998:14:60:59 -0500] \"GET /\" 200 1\n", {},
         "Error: Skipping record (bad date) (STDIN:2)\n", "2 records (1 bad) "},
        {"carriage returns are not part of the line",
         "a - - [23/Dec/1998:14:07:59 -0500] \"GET /\" 200 1 \"-\" \"x\"\r\nbad\r\n", {"-d"},
         "Skipping bad record (STDIN:2):\nbad\n\n", "2 records (1 bad) "},
        {"warnings off with -Q", "\nbad\n" + std::string(5000, 'x') + "\n" + GOOD, {"-Q", "-T"}, "",
         "4 records (3 bad) "},
    };
    for (const loop_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row is const, so its arguments are copied before the host name options are added.
        std::vector<std::string> args = c.args;
        args.push_back("-n");
        args.push_back("test");
        run_result r = run_program(STATMILL_BIN, args, {c.input, {}, {}});
        EXPECT_EQ(r.status, 0);
        if (c.err.size() < 200) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_TRUE(r.err == c.err) << "stderr of " << r.err.size() << " bytes";
        }
        EXPECT_EQ(summary_of(r.out), c.summary) << r.out;
    }
}

// An oversized line must be echoed whole, not just up to the size limit.
TEST(RecordLoop, DebugEchoesOversizedLine)
{
    const std::string big = "Error: Skipping oversized log record (STDIN:2):\n";
    // The letter changes after 4095 characters, so an echo that loses, repeats or swaps the later
    // part of the 5000 cannot match.
    const std::string l4094(4094, 'a'), l5000 = std::string(4095, 'b') + std::string(905, 'c');
    // The line feeds at the end differ by length: after 4094 characters one is expected, after
    // 5000 two, and after 5000 at the end of the log, with no line feed of its own, one.
    static const struct { const char *name; std::string input, err, summary; } cases[] = {
        {"4094 and line feed", GOOD + l4094 + "\n" + GOOD, big + l4094 + "\n", "3 records (1 bad) "},
        {"5000", GOOD + l5000 + "\n" + GOOD, big + l5000 + "\n\n", "3 records (1 bad) "},
        {"5000 at the end without line feed", GOOD + l5000, big + l5000 + "\n",
         "2 records (1 bad) "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(STATMILL_BIN, {"-d", "-n", "t"}, {c.input, {}, {}});
        // Compared as a truth value so that a failure prints two sizes instead of thousands of
        // characters.
        EXPECT_TRUE(r.err == c.err) << "stderr of " << r.err.size() << " bytes, wanted "
                                    << c.err.size();
        EXPECT_EQ(summary_of(r.out), c.summary);
    }
}

TEST(RecordLoop, EachKindOfWarningAtMostTenTimes)
{
    // 25 bad lines and 12 cut host names: ten of each with their log and
    // line, then how many there were; with -q only how many; with -d every
    // one. The same whatever the threads.
    std::string log;
    // The first 12 rounds add two lines each and the other 13 one each; with GOOD that makes 38
    // records. Cut host names still count as valid, so only the 25 junk lines are bad.
    for (int i = 0; i < 25; i++) {
        log += "junk\n";
        if (i < 12)
            log += std::string(70, 'h') + " - - [23/Dec/1998:14:07:59 -0500] \"GET /\" 200 1\n";
    }
    log += GOOD;
    std::string ten;
    for (int i = 0, line = 1; i < 25; i++) {
        if (i < 10)
            ten += "Skipping bad record (big.log:" + std::to_string(line) + ")\n";
        line++;
        if (i < 12) {
            if (i < 10)
                ten += "Warning: Truncating oversized hostname (big.log:" + std::to_string(line) +
                       ")\n";
            line++;
        }
    }
    // The totals follow the single messages, bad records first, whichever kind came last in the
    // log.
    const std::string sums = "Skipping bad record: 25 in all, 10 shown\n"
                             "Warning: Truncating oversized hostname: 12 in all, 10 shown\n";
    static const char *const threads[] = {"1", "4"};
    // Both thread counts are held to the same text, so messages must come out in line order even
    // when several threads read the log.
    for (const char *j : threads) {
        SCOPED_TRACE(std::string("-j ") + j);
        run_options opt = {"", {}, {{"big.log", log}}};
        run_result r = run_program(STATMILL_BIN, {"-n", "t", "-j", j, "big.log"}, opt);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, ten + sums);
        EXPECT_EQ(summary_of(r.out), "38 records (25 bad) ");
        // With -q no single message is printed, so the totals leave out the "shown" part.
        r = run_program(STATMILL_BIN, {"-q", "-j", j, "big.log"}, opt);
        EXPECT_EQ(r.err, "Skipping bad record: 25 in all\n"
                         "Warning: Truncating oversized hostname: 12 in all\n");
        EXPECT_EQ(r.out, "");
        // Here the echoed lines stand between the messages, so these are counted by their
        // beginning, up to the colon before the line number. Nothing is held back, hence no
        // totals.
        r = run_program(STATMILL_BIN, {"-q", "-d", "-j", j, "big.log"}, opt);
        EXPECT_EQ(times_in(r.err, "Skipping bad record (big.log:"), 25u);
        EXPECT_EQ(times_in(r.err, "Warning: Truncating oversized hostname (big.log:"), 12u);
        EXPECT_EQ(r.err.find("in all"), std::string::npos);
        // -Q silences the totals as well.
        r = run_program(STATMILL_BIN, {"-Q", "-j", j, "big.log"}, opt);
        EXPECT_EQ(r.err, "");
    }
}

TEST(RecordLoop, HeaderMessageOnlyWithProgress)
{
    const std::string input = "format=x\n" + GOOD;
    run_result r = run_program(STATMILL_BIN, {"-n", "t"}, {input, {}, {}});
    // One joined string fixes the order too: the format is named before the header message,
    // although the header is the first line of the input.
    EXPECT_NE(r.out.find("'t'\nHistory file not found...\nLog format: clf\nSkipping Netscape header record\n"), std::string::npos) << r.out;
    // -T brings the summary back under -q, which shows that the header is still counted as ignored
    // when its message is not printed.
    r = run_program(STATMILL_BIN, {"-q", "-T"}, {input, {}, {}});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("Netscape"), std::string::npos) << r.out;
    EXPECT_EQ(summary_of(r.out), "2 records (1 ignored) ");
}

TEST(RecordLoop, RealLinesAllAccepted)
{
    run_result r = run_program(STATMILL_BIN, {"-n", "t", "excerpt.log"},
                               {"", {}, {{"excerpt.log", fixture("input/excerpt.log")}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // No parentheses after the count means that no line was bad or ignored.
    EXPECT_EQ(summary_of(r.out), "5 records ");
}
