// tests/e2e/run_config_test.cpp -- configuration files and options through
// whole runs: which setting wins, and what each keyword does to a run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/run_support.h"

using namespace run_e2e;

namespace {

// A run over runs/month.log (December 1998 and two January records) in a
// fresh work folder holding the given files.
run_result run_month(const std::vector<std::string> &args, run_options opt = {})
{
    // opt is a copy, so the caller's options stay as they were. The log is put in last and would
    // replace a file of the same name. The fixed clock is what lets a test expect a whole
    // "Generated" line.
    opt.files["month.log"] = fixture("runs/month.log");
    return run_program(STATMILL_BIN, args, fixed_clock(opt));
}

} // namespace

// Each row is a run of its own, with its text given as a -c file. Some keywords have several rows
// because their effect is looked for in different files.
TEST(RunConfig, KeywordsShowInTheRun)
{
    // The longest value that is accepted: 131 characters reach the heading, while the rows that
    // put an x in front, making 132, expect a warning and the default title.
    const std::string long_value(131, 't');
    static const struct {
        std::string conf;
        const char *where;  // a file of the work folder, or "stdout" / "stderr"
        // An empty text in either field means that this side is not checked.
        std::string has, lacks;
    } cases[] = {
        {"ReportTitle My Stats", "usage_1298.html",
         " <TITLE>My Stats www.example.org - December 1998</TITLE>\n", "Usage Statistics"},
        {"ReportTitle My Stats", "index.html", "<H2>My Stats www.example.org</H2>\n", ""},
        {"HostName logs.example.net", "usage_1298.html",
         "<H2>Usage Statistics for logs.example.net</H2>\n", "www.example.org</H2>"},
        {"TopSites 0", "usage_1298.html", "TOPURLS", "TOPSITES"},
        {"TopSites 0", "usage_1298.html", "Top 4 of 4 Total Countries", "TOPSITES"},
        {"TopCountries 0", "usage_1298.html", "Top 4 of 4 Total Sites", "TOPCTRYS"},
        {"HideSite a.uni.de", "usage_1298.html", "Top 3 of 4 Total Sites", ">a.uni.de<"},
        {"IgnoreSite 10.1.2.3", "stdout", "12 records (2 ignored, 1 bad) in ", ""},
        {"IgnoreSite 10.1.2.3", "statmill.hist", "12 1998 7 5 3 ", ""},
        {"GroupURL /pics/*", "usage_1298.html",
         "<TR BGCOLOR=\"#D0D0E0\">\n<TD ALIGN=center><FONT SIZE=\"-1\"><B>3</B>", ""},
        {"GroupURL /pics/*", "usage_1298.html", "<STRONG>/pics/*</STRONG></FONT></TD></TR>\n",
         "HREF=\"http://www.example.org/pics/*\""},
        {"HourlyGraph no", "usage_1298.html",
         "<P>\n<A NAME=\"HOURSTATS\"></A>\n<TABLE", "hourly_usage_1298.gif"},
        {"HourlyStats no", "usage_1298.html", "hourly_usage_1298.gif", "Hourly Statistics for"},
        {"GMTTime yes", "usage_1298.html", "Generated 01-Jan-2000 00:00 GMT<BR>\n", "UTC"},
        {"Quiet yes", "stdout", "", "Generating"},
        {"Quiet yes", "stderr", "Skipping bad record: 1 in all\n", "(month.log:4)"},
        {"Quiet no", "stderr", "Skipping bad record (month.log:4)\n", "in all"},
        {"ReallyQuiet yes", "stderr", "", "Skipping"},
        {"IndexAlias logo.gif", "usage_1298.html", "\">/pics/</A>", "logo.gif</A>"},
        {"MangleAgents 5", "usage_1298.html", "<FONT SIZE=\"-1\">MSIE 4</FONT>", "Windows 95"},
        {"MangleAgents 5", "usage_1298.html", "<FONT SIZE=\"-1\">Mozilla/4</FONT>", ""},
        {"HTMLHead <BODY BGCOLOR=\"#FFFFFF\">", "usage_1298.html",
         "</HEAD>\n\n<BODY BGCOLOR=\"#FFFFFF\">\n<H2>", "#E8E8E8"},
        {"HTMLPost <P>post</P>", "usage_1298.html",
         "UTC<BR>\n</STRONG></SMALL>\n<P>post</P>\n<CENTER>\n", ""},
        {"HTMLTail <B>tail</B>", "index.html",
         "</TD>\n<TD ALIGN=\"right\" VALIGN=\"top\">\n<B>tail</B>\n</TD>\n</TR>\n", ""},
        {"Incremental yes", "statmill.current", "1999 1 2 9 0 0\n", ""},
        {"IgnoreHist yes", "statmill.hist", "12 1998 9 ", "6 1998"},
        {"IgnoreHist yes", "stdout", "Ignoring previous history...\n", "Reading history"},
        {"Bogus x", "stdout", "Warning: Invalid keyword 'Bogus' (extra.conf)\n", ""},
        {"ReallyQuiet yes\nBogus x", "stdout", "Warning: Invalid keyword 'Bogus' (extra.conf)\n", ""},
        {"ReportTitle " + long_value, "usage_1298.html", "<H2>" + long_value + " www", ""},
        {"\nReportTitle x" + long_value, "stderr",
         "Warning: Value too long, line ignored (extra.conf:2)\n", ""},
        {"ReportTitle x" + long_value, "usage_1298.html", "Usage Statistics", long_value},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conf + " / " + c.where);
        run_options opt;
        opt.files["extra.conf"] = c.conf + "\n";
        // An earlier month for every row, so that IgnoreHist has something to leave out: its row
        // expects "6 1998" to be gone from the history.
        opt.files["statmill.hist"] = "6 1998 5 5 5 5 1 1\n";
        run_result r = run_month({"-n", "www.example.org", "-c", "extra.conf", "month.log"}, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        // Held as a string so that the comparisons below are of text and not of pointers.
        std::string where = c.where;
        // Without this check, r.files[where] would create an empty entry for a file that was not
        // written, and a row that only looks for a missing text would pass.
        ASSERT_TRUE(where == "stdout" || where == "stderr" || r.files.count(where) == 1);
        const std::string &text = where == "stdout" ? r.out
                                  : where == "stderr" ? r.err
                                                      : r.files[where];
        // An empty text is found at position 0, so this passes for rows that only name what must
        // be missing.
        EXPECT_NE(text.find(c.has), std::string::npos) << text.substr(0, 2000);
        if (!c.lacks.empty()) {
            EXPECT_EQ(text.find(c.lacks), std::string::npos);
        }
        // Keeps a row with both texts empty from passing unnoticed.
        if (c.has.empty() && c.lacks.empty())
            ADD_FAILURE() << "a case that checks nothing";
    }
}

// This log has no bad line, so the silence covers the progress messages and the summary as well as
// the warnings.
TEST(RunConfig, QuietRunsPrintNothingOnAGoodLog)
{
    run_options opt;
    opt.files["extra.conf"] = "ReallyQuiet yes\n";
    opt.files["good.log"] = "h.example.com - - [01/Mar/1999:10:00:00 +0000] \"GET / HTTP/1.0\" 200 1\n";
    run_result r = run_program(STATMILL_BIN, {"-c", "extra.conf", "good.log"}, fixed_clock(opt));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The page shows that the run was quiet and did its work. Its name holds the month and then
    // the two-digit year: March 1999 gives 0399.
    EXPECT_EQ(r.files.count("usage_0399.html"), 1u);
}

// For a setting with a single value, the later one replaces the earlier. With -t before -c the
// title goes from "Default" to "Option" to "File"; with the two swapped it ends as "Option".
TEST(RunConfig, LaterSettingWins)
{
    // statmill.conf of the start folder is read first, then the options and
    // -c files in their order.
    static const struct {
        std::vector<std::string> args;
        const char *title;
    } cases[] = {
        {{}, "Default"},
        {{"-t", "Option"}, "Option"},
        {{"-t", "Option", "-c", "file.conf"}, "File"},
        {{"-c", "file.conf", "-t", "Option"}, "Option"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        run_options opt;
        // The host name is set only here, so the "h" in each expected heading shows that the rest
        // of the default file still holds after its title has been replaced.
        opt.files["statmill.conf"] = "ReportTitle Default\nHostName h\n";
        opt.files["file.conf"] = "ReportTitle File\n";
        std::vector<std::string> args = c.args;
        // The log name comes after the options of the row.
        args.push_back("month.log");
        run_result r = run_month(args, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.files["usage_1298.html"].find(std::string("<H2>") + c.title + " h</H2>"),
                  std::string::npos);
    }
}

// The same two settings are given in both orders, and only the folder named last may receive
// output.
TEST(RunConfig, OutputDirectoryOfTheLastSettingIsUsed)
{
    static const struct {
        std::vector<std::string> args;
        const char *used, *unused;
    } cases[] = {
        {{"-o", "out", "-c", "file.conf"}, "fromfile", "out"},
        {{"-c", "file.conf", "-o", "out"}, "out", "fromfile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.used);
        temp_dir t;
        std::string dir = t.path + "/work";
        // Both output folders are made before the run, so the order of the settings decides and
        // not which folder happens to exist.
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir + "/fromfile").c_str(), 0755), 0);
        run_options opt;
        opt.files["month.log"] = fixture("runs/month.log");
        opt.files["file.conf"] = "OutputDir fromfile\n";
        std::vector<std::string> args = c.args;
        // The log is named relative to the work folder, not to the output folder that the run ends
        // up using.
        args.insert(args.end(), {"-n", "h", "month.log"});
        run_result r = run_en(dir, args, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("Creating output in ") + c.used + "\n"), std::string::npos);
        EXPECT_FALSE(read_file(dir + "/" + c.used + "/usage_1298.html").empty());
        // The history goes to the output folder together with the pages.
        EXPECT_FALSE(read_file(dir + "/" + c.used + "/statmill.hist").empty());
        // An index page here would mean that the earlier setting had still been used.
        EXPECT_TRUE(read_file(dir + "/" + c.unused + "/index.html").empty());
        // Nor may the pages land in the work folder the run was started from.
        EXPECT_EQ(r.files.count("index.html"), 0u);
    }
}

// Unlike the title in LaterSettingWins, a list keyword adds to what is there, so reading the file
// twice puts the HTMLPost line on the page twice, one after the other.
TEST(RunConfig, FileGivenTwiceAddsItsListEntriesTwice)
{
    run_options opt;
    opt.files["post.conf"] = "HTMLPost <P>post</P>\n";
    run_result r = run_month({"-n", "h", "-c", "post.conf", "-c", "post.conf", "month.log"}, opt);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.files["usage_1298.html"].find("</SMALL>\n<P>post</P>\n<P>post</P>\n<CENTER>\n"),
              std::string::npos);
}

// A FIFO or a directory as a configuration file is a file that cannot be
// opened: the run says so, without waiting for a writer. A default file that
// is there but cannot be opened is reported so, the other default file is not
// tried, and the run goes on with the other settings; a file named with -c
// ends the run before anything is read, with the usage hint and exit code 1.
TEST(RunConfig, FifoOrDirectoryAsConfigurationFileIsTold)
{
    // The two kinds are expected to behave alike; what decides the exit code is whether the file
    // is a default one or was named with -c.
    static const struct {
        const char *kind, *name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"fifo", "statmill.conf", {}, 0},
        {"dir", "statmill.conf", {}, 0},
        {"fifo", "named.conf", {"-c", "named.conf"}, 1},
        {"dir", "named.conf", {"-c", "named.conf"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        temp_dir t;
        std::string dir = t.path + "/work", path = dir + "/" + c.name;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        // The object is put in place before the run starts, under the name the run will try to
        // open. Both calls return 0 on success, so one check covers them.
        ASSERT_EQ(std::string(c.kind) == "fifo" ? mkfifo(path.c_str(), 0644)
                                                : mkdir(path.c_str(), 0755),
                  0);
        run_options opt;
        opt.files["month.log"] = fixture("runs/month.log");
        // A readable file given after the bad one. Its title on the page is the proof that the run
        // went on with the other settings.
        opt.files["file.conf"] = "ReportTitle File\n";
        opt.alarm_seconds = 30;  // a run that waits on the FIFO is killed and fails here
        std::vector<std::string> args = c.args;
        // In the cases with status 1 the unreadable file therefore comes first, and the good file
        // after it must not rescue the run.
        args.insert(args.end(), {"-c", "file.conf", "-n", "h", "month.log"});
        run_result r = run_en(dir, args, opt);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The name is expected as it was given, without the folder, and the line feed makes sure
        // that nothing follows it.
        EXPECT_NE(r.err.find(std::string("Error: Unable to open configuration file ") + c.name +
                             "\n"),
                  std::string::npos)
            << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.files["usage_1298.html"].find("<H2>File h</H2>"), std::string::npos);
        } else {
            EXPECT_NE(r.err.find("For the options, try '"), std::string::npos) << r.err;
            // The log itself is good, so missing pages show that the run stopped early and not
            // that it had nothing to count.
            EXPECT_EQ(r.files.count("usage_1298.html"), 0u);
            EXPECT_EQ(r.files.count("index.html"), 0u);
        }
    }
}
