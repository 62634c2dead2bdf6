// The progress line: drawn on a terminal for a log file, never in a pipe or
// with -q, and cleared at the end so the console output stays as it was.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

static std::string big_log(int lines)
{
    std::string log;
    char line[160];
    for (int i = 0; i < lines; i++) {
        snprintf(line, sizeof line,
                 "10.%d.%d.1 - - [01/Mar/2020:%02d:%02d:%02d +0000] \"GET /%d HTTP/1.0\" 200 10\n",
                 i % 200, i % 50, i / 3600 % 24, i / 60 % 60, i % 60, i % 1000);
        log += line;
    }
    return log;
}

// Runs the program with standard output and error on a terminal.
static std::string run_on_terminal(const std::vector<std::string> &args, const std::string &dir)
{
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(STATMILL_BIN));
        for (auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(STATMILL_BIN, argv.data());
        _exit(127);
    }
    std::string out;
    char chunk[4096];
    ssize_t n;
    while ((n = read(master, chunk, sizeof chunk)) > 0)
        out.append(chunk, (size_t)n);
    int st;
    waitpid(pid, &st, 0);
    close(master);
    return out;
}

TEST(ProgressLine, ShownOnATerminalClearedAtTheEndAndNeverInAPipeOrWithQ)
{
    temp_dir t;
    write_file(t.path + "/big.log", big_log(140000));
    std::string log = t.path + "/big.log";

    std::string tty = run_on_terminal({"-i", log}, t.path);
    EXPECT_NE(tty.find("% read, "), std::string::npos) << tty;
    EXPECT_NE(tty.find(" lines/s, "), std::string::npos);
    size_t clear = tty.find("\r\033[K");
    ASSERT_NE(clear, std::string::npos) << "the line is cleared";
    EXPECT_NE(tty.find("Generating report for March 2020", clear), std::string::npos)
        << "the reports' messages follow the cleared line";

    std::string quiet = run_on_terminal({"-q", "-i", log}, t.path);
    EXPECT_EQ(quiet.find("% read"), std::string::npos) << quiet;

    run_result pipe = run_program(STATMILL_BIN, {"-i", log});
    EXPECT_EQ(pipe.status, 0);
    EXPECT_EQ(pipe.err.find('\r'), std::string::npos) << "nothing on a pipe";
    EXPECT_EQ(pipe.out.find('\r'), std::string::npos);
}

// Every message that comes while the line is drawn begins on a clean line:
// at the start of the output, after a line feed, or after the clearing.
TEST(ProgressLine, IsClearedBeforeAnyMessageOfTheRun)
{
    temp_dir t;
    std::string log = big_log(140000);
    // A bad line after the line was first drawn, and a month change near the end.
    size_t at = 0;
    for (int i = 0; i < 100000; i++)
        at = log.find('\n', at) + 1;
    log.insert(at, "not a record\n");
    log += "10.0.0.1 - - [01/Apr/2020:00:00:00 +0000] \"GET / HTTP/1.0\" 200 10\n";
    write_file(t.path + "/big.log", log);
    std::string tty = run_on_terminal({"-i", t.path + "/big.log"}, t.path);
    ASSERT_NE(tty.find("% read, "), std::string::npos) << tty;
    const std::string bad = "Skipping bad record (" + t.path + "/big.log:100001)";
    for (const std::string &msg : {bad, std::string("Generating report for March 2020")}) {
        SCOPED_TRACE(msg);
        size_t p = tty.find(msg);
        ASSERT_NE(p, std::string::npos) << tty;
        bool clean = p == 0 || tty[p - 1] == '\n' ||
                     (p >= 4 && tty.compare(p - 4, 4, "\r\033[K") == 0);
        EXPECT_TRUE(clean) << tty.substr(p >= 60 ? p - 60 : 0, 120);
    }
}
