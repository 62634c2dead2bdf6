// tests/e2e/run_lock_test.cpp -- one run per output directory at a time.
//
// The test holds the lock of the output directory with flock, as a first
// run does for its whole length, and starts the program beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/run_support.h"

using namespace run_e2e;

// Runs the program against output directories whose statmill.lock is held, is not a regular file,
// or is free. In the first test a complete run creates the lock file, and the test process then
// takes the flock itself, so later runs must give up with status 2 until the descriptor is closed.
// The other tests expect status 3 for a lock path of another kind, and the clearing of leftover
// temporary files when nobody holds the lock.
TEST(RunLock, SecondRunIsRefusedWhileTheFirstHoldsTheLock)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    run_result first = run_en(dir, {"-p", "-n", "h", "split.log"}, split_log());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.files.count("statmill.lock"), 1u) << "the lock file stays";

    // Without O_CREAT this fails if the first run left no lock file behind.
    int fd = open((dir + "/statmill.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock that is still held fail the test at once instead of hanging it.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    // The added record gives a run that wrongly went ahead something to change, and gives the last
    // run below something new to count.
    run_options grown = split_log();
    grown.files["split.log"] += "c.example.com - - [02/Jan/1999:13:00:00 +0000] \"GET / HTTP/1.0\" "
                                "200 10\n";
    // A temporary file of the run that holds the lock: it is being written.
    const std::string writing = "statmill.hist.statmill-tmp-4242-0";
    grown.files[writing] = "1 1999 9";
    for (const char *quiet : {"-q", "-Q"}) {
        SCOPED_TRACE(quiet);
        run_result r = run_en(dir, {quiet, "-p", "-n", "h", "split.log"}, grown);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Error: Another run is using the output directory, nothing done: "
                         "current directory\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.files[writing], "1 1999 9") << "left to the run that writes it";
        // split.log is left out because these runs are given the longer log.
        for (const auto &f : first.files) {
            if (f.first != "split.log") {
                EXPECT_TRUE(r.files[f.first] == f.second) << f.first << " as the first run left it";
            }
        }
    }
    // Started from the parent directory with -o, the message must name the directory as given, not
    // "current directory".
    run_result named = run_en(t.path, {"-Q", "-o", "work", "work/split.log"});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, "Error: Another run is using the output directory, nothing done: work\n");
    // Closing the descriptor gives up the flock, so it has to come before the run that should
    // succeed.
    close(fd);

    run_result after = run_en(dir, {"-p", "-q", "-n", "h", "split.log"}, grown);
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.files["statmill.hist"], first.files["statmill.hist"]);
    EXPECT_EQ(after.files.count(writing), 0u) << "with the lock free, it is a killed run's";
}

TEST(RunLock, LockFileThatIsNoRegularFileIsNotFollowed)
{
    temp_dir t;
    std::string outside = t.path + "/outside";
    static const char *const kinds[] = {"link", "dangling link", "fifo", "directory"};
    for (const char *kind : kinds) {
        SCOPED_TRACE(kind);
        std::string k = kind;
        std::string dir = t.path + "/" + (k == "dangling link" ? "dangling" : k);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        std::string lock = dir + "/statmill.lock";
        // Written anew each round because the dangling case removes it; the fifo and directory
        // rounds expect it to exist again.
        write_file(outside, "precious\n");
        if (k == "dangling link")
            remove(outside.c_str());
        int made = k == "fifo"        ? mkfifo(lock.c_str(), 0644)
                   : k == "directory" ? mkdir(lock.c_str(), 0755)
                                      : symlink(outside.c_str(), lock.c_str());
        ASSERT_EQ(made, 0);
        run_options opt = split_log();
        // Opening a fifo can wait for a peer that does not come, hence the time limit.
        opt.alarm_seconds = 60;
        run_result r = run_en(dir, {"-Q", "split.log"}, opt);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "Error: Not a regular file, left alone: statmill.lock\n"
                         "Error: Can't lock the output directory with statmill.lock\n");
        // Whether or not the lock entry is listed, split.log alone must remain: 2 - 1 or 1 - 0.
        EXPECT_EQ(r.files.size() - r.files.count("statmill.lock"), 1u) << "nothing written";
        struct stat st;
        EXPECT_EQ(stat(outside.c_str(), &st) == 0, k != "dangling link")
            << "a dangling link is not made real";
        if (k == "link") {
            EXPECT_EQ(read_file(outside), "precious\n");
        }
    }
}

TEST(RunLock, TemporaryFilesOfAKilledRunAreRemoved)
{
    run_options opt = split_log();
    opt.files["statmill.hist.statmill-tmp-4242-0"] = "1 1999 9";
    opt.files["usage_1298.html.statmill-tmp-4242-3"] = "<HTML>";
    // A name without the statmill-tmp part must survive the clearing.
    opt.files["my.notes"] = "kept";
    run_result r = run_program(STATMILL_BIN, {"-n", "h", "split.log"}, fixed_clock(opt));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.files.count("statmill.hist.statmill-tmp-4242-0"), 0u);
    EXPECT_EQ(r.files.count("usage_1298.html.statmill-tmp-4242-3"), 0u);
    EXPECT_EQ(r.files["my.notes"], "kept");
    // The run has no -q or -Q, so the removal is reported on standard output.
    EXPECT_NE(r.out.find("Removed a temporary file of an earlier run: "
                         "statmill.hist.statmill-tmp-4242-0\n"),
              std::string::npos)
        << r.out;
}
