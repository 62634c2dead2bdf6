// tests/e2e/run_files_test.cpp -- the files of a run cannot be redirected, and
// a file that could not be written is not a success.
//
// The output directory belongs to the web server's user in many set-ups, so
// the tests plant links and FIFOs there as such a user could, and check that
// nothing outside the directory changes and that the run ends, with exit
// code 3 when something could not be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e/run_support.h"

using namespace run_e2e;

namespace {

// Every file a run over runs/split.log writes.
const char *const written[] = {
    "usage_1198.html", "daily_usage_1198.gif", "hourly_usage_1198.gif", "ctry_usage_1198.gif",
    "usage_1298.html", "daily_usage_1298.gif", "hourly_usage_1298.gif", "ctry_usage_1298.gif",
    "usage_0199.html", "daily_usage_0199.gif", "hourly_usage_0199.gif", "ctry_usage_0199.gif",
    "index.html",      "usage.gif",            "statmill.hist",         "statmill.current",
};

bool is_kind(const std::string &path, mode_t kind)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

TEST(RunFiles, LinksPlantedAtTemporaryNamesChangeNothingOutside)
{
    temp_dir t;
    std::string outside = t.path + "/outside";
    write_file(outside, "precious\n");
    run_result want = run_en(t.path + "/clean", {"-p", "-n", "h", "split.log"}, split_log());
    ASSERT_EQ(want.status, 0) << want.err;

    // Links at the first temporary names of every file, as one who can
    // write the directory could plant them, knowing the program's pid.
    run_options opt = split_log();
    for (const char *name : written)
        for (int k = 0; k < 20; k++)
            opt.pid_links.push_back(
                {std::string(name) + ".statmill-tmp-%ld-" + std::to_string(k), outside});
    run_result r = run_en(t.path + "/work", {"-p", "-n", "h", "split.log"}, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(outside), "precious\n");
    for (const char *name : written) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(is_kind(r.dir + "/" + name, S_IFREG));
        EXPECT_TRUE(r.files[name] == want.files[name]);
    }
}

TEST(RunFiles, NamesThatAreNoRegularFilesAreLeftAlone)
{
    // A link at an output file's name is refused, the run writes the rest
    // and ends with exit code 3; a FIFO, a link or a directory at the
    // history's or the state's name cannot be read, so the run ends before
    // any log is read and writes nothing (the months that file holds would
    // be lost or counted afresh otherwise).
    const struct {
        const char *what, *name;
        int kind;  // S_IFIFO, S_IFLNK or S_IFDIR
        bool ends;
    } cases[] = {
        {"a link at the index", "index.html", S_IFLNK, false},
        {"a FIFO at the history", "statmill.hist", S_IFIFO, true},
        {"a link at the history", "statmill.hist", S_IFLNK, true},
        {"a directory at the history", "statmill.hist", S_IFDIR, true},
        {"a FIFO at the state", "statmill.current", S_IFIFO, true},
        {"a link at the state", "statmill.current", S_IFLNK, true},
        {"a directory at the state", "statmill.current", S_IFDIR, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir t;
        std::string dir = t.path + "/work", outside = t.path + "/outside";
        std::string at = dir + "/" + c.name;
        write_file(outside, "1 1999 50 25 3 0 1 12\n");
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        ASSERT_EQ(c.kind == S_IFIFO   ? mkfifo(at.c_str(), 0644)
                  : c.kind == S_IFLNK ? symlink(outside.c_str(), at.c_str())
                                      : mkdir(at.c_str(), 0755),
                  0);
        run_options opt = split_log();
        opt.alarm_seconds = 60;  // a run that waits on a FIFO is killed and fails here
        for (const char *quiet : {"-q", "-Q"}) {
            run_result r = run_en(dir, {"-p", quiet, "-n", "h", "split.log"}, opt);
            EXPECT_EQ(r.status, 3) << r.err;
            std::string said = std::string("Error: Not a regular file, left alone: ") + c.name +
                               "\n";
            if (c.ends) {
                // Told even with -Q, and nothing else is done.
                EXPECT_EQ(r.err, said + "Error: Can't read the file, so nothing is done: " +
                                     c.name + "\n");
                for (const auto &f : r.files)  // the link at the name shows as its target
                    EXPECT_TRUE(f.first == "split.log" || f.first == "statmill.lock" ||
                                f.first == c.name)
                        << f.first << " was written";
            } else {
                bool told = r.err.find(said) != std::string::npos;
                EXPECT_EQ(told, quiet[1] == 'q') << r.err;  // a warning
                EXPECT_EQ(r.files.count("usage_0199.html"), 1u) << "the rest is written";
            }
            EXPECT_EQ(read_file(outside), "1 1999 50 25 3 0 1 12\n");
            EXPECT_TRUE(is_kind(at, (mode_t)c.kind));
        }
    }
}

TEST(RunFiles, DirectoryInPlaceOfEveryFileIsExitCode3)
{
    // A directory at a file's name stops its write even for root, whom the
    // permissions of the output directory would not stop. (The history is
    // not read, with -i, and the state is left free: at their names a
    // directory stops the run before it reads its logs, above.)
    temp_dir t;
    std::string dir = t.path + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const char *name : written) {
        if (std::string(name) != "statmill.current") {
            ASSERT_EQ(mkdir((dir + "/" + name).c_str(), 0755), 0);
        }
    }
    run_result r = run_en(dir, {"-p", "-i", "-Q", "split.log"}, split_log());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Error: Unable to write history file statmill.hist\n"
                     "Error: A month closed in this run could not be written whole; the state "
                     "is not saved, so the next run reads these lines again\n");
    EXPECT_EQ(r.files.size(), 2u) << "only the log and the lock";
}

TEST(RunFiles, FullDiskKeepsThePreviousFilesAndIsExitCode3)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    run_options opt = split_log();
    run_result first = run_en(dir, {"-p", "-n", "h", "split.log"}, opt);
    ASSERT_EQ(first.status, 0) << first.err;
    // A disk that takes no file above 400 bytes: the history fits, the
    // pages, graphs and the state do not.
    opt.files["split.log"] += "c.example.com - - [02/Jan/1999:13:00:00 +0000] \"GET / HTTP/1.0\" "
                              "200 10\n";
    opt.file_size_limit = 400;
    run_result r = run_en(dir, {"-p", "-Q", "-n", "h", "split.log"}, opt);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Error: Unable to save current run data\n");
    EXPECT_NE(r.files["statmill.hist"], first.files["statmill.hist"]) << "the history fitted";
    for (const char *name : {"usage_0199.html", "index.html", "statmill.current"})
        EXPECT_TRUE(r.files[name] == first.files[name]) << name;
    for (const auto &f : r.files)
        EXPECT_EQ(f.first.find(".statmill-tmp-"), std::string::npos) << f.first;
}

TEST(RunFiles, UnwritableDirectoryIsExitCode3)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "run as root: permissions do not stop root's writes (the directory "
                        "names in DirectoryInPlaceOfEveryFileIsExitCode3 stand in for them)";
    temp_dir t;
    std::string dir = t.path + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    write_file(dir + "/split.log", fixture("runs/split.log"));
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    run_result r = run_en(dir, {"-p", "-Q", "split.log"});
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.files.size(), 1u) << "only the log";
}
