// tests/persist/safe_file_test.cpp -- files written through a temporary file:
// planted links are never followed, names that are no regular file are
// refused, reading never waits on a FIFO, and temporary files of killed
// runs are removed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/settings.h"
#include "persist/safe_file.h"
#include "support/run_program.h"

namespace {

// Runs one full write: safe_open gives a stream on a temporary file, and safe_commit puts that
// file in place under the final name. Returns 0 on success and 1 when the open is refused, in
// which case there is nothing to commit.
int write_through(const std::string &name, const std::string &text)
{
    safe_file sf;
    FILE *fp = safe_open(&sf, name.c_str());
    if (fp == nullptr)
        return 1;
    fputs(text.c_str(), fp);
    return safe_commit(&sf);
}

// lstat does not follow the link, so a dangling one counts too. A missing name gives false.
bool is_link(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(SafeFile, LinksPlantedAtTheNextTemporaryNamesAreNotFollowed)
{
    reset_settings();
    temp_dir t;
    std::string name = t.path + "/statmill.hist", outside = t.path + "/outside";
    write_file(outside, "precious\n");
    // The names this process tries next: its pid and the serials after the
    // one a first open used.
    safe_file probe;
    // Opened only to learn the temporary name, then aborted. The next names differ from it just in
    // the serial at the end.
    ASSERT_NE(safe_open(&probe, name.c_str()), nullptr);
    std::string used = probe.tmp_name;
    safe_abort(&probe);
    // The last dash is the one before the serial; the path or the rest of the name may hold
    // others.
    size_t dash = used.rfind('-');
    unsigned serial = (unsigned)std::stoul(used.substr(dash + 1));
    // Takes the next five names. Odd serials link to an existing file, which a write through the
    // link would change; even ones dangle. The write below has to pass over all five and still
    // succeed.
    for (unsigned k = serial + 1; k < serial + 6; k++) {
        std::string planted = used.substr(0, dash + 1) + std::to_string(k);
        ASSERT_EQ(symlink(k % 2 ? outside.c_str() : "/nonexistent/dangling", planted.c_str()), 0);
    }
    EXPECT_EQ(write_through(name, "mine\n"), 0);
    EXPECT_EQ(read_file(name), "mine\n");
    // Had a planted link been used as the temporary file, the rename would have moved the link
    // itself to the final name.
    EXPECT_FALSE(is_link(name));
    EXPECT_EQ(read_file(outside), "precious\n");
    // The names in the way are passed over, not deleted.
    EXPECT_TRUE(is_link(used.substr(0, dash + 1) + std::to_string(serial + 1)));
}

TEST(SafeFile, FinalNameThatIsNoRegularFileIsRefused)
{
    reset_settings();
    verbose = 1;
    temp_dir t;
    std::string outside = t.path + "/outside";
    write_file(outside, "precious\n");
    static const char *const kinds[] = {"link", "dangling", "fifo", "dir"};
    for (const char *kind : kinds) {
        SCOPED_TRACE(kind);
        std::string name = t.path + "/" + kind;
        std::string k = kind;
        int made = k == "link"       ? symlink(outside.c_str(), name.c_str())
                   : k == "dangling" ? symlink((t.path + "/none").c_str(), name.c_str())
                   : k == "fifo"     ? mkfifo(name.c_str(), 0644)
                                     : mkdir(name.c_str(), 0755);
        ASSERT_EQ(made, 0);
        unsigned failures = safe_failures;
        testing::internal::CaptureStderr();
        EXPECT_EQ(write_through(name, "x\n"), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Error: Not a regular file, left alone: " + name + "\n");
        EXPECT_EQ(safe_failures, failures + 1);
    }
    EXPECT_EQ(read_file(outside), "precious\n");
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(std::filesystem::exists(t.path + "/none"));
    auto entries = std::distance(std::filesystem::directory_iterator(t.path),
                                 std::filesystem::directory_iterator());
    // The five entries are the outside file and the four kinds made in the loop.
    EXPECT_EQ(entries, 5) << "no temporary file is left behind";
}

TEST(SafeFile, NewFileTakesItsModeFromTheUmask)
{
    temp_dir t;
    // A new file asks for 0666 less the mask: 022 gives 0644 and 027 gives 0640. Each mask gets
    // its own file name, so no file is there already whose mode could be carried over.
    for (mode_t mask : {(mode_t)022, (mode_t)027}) {
        mode_t old = umask(mask);
        std::string name = t.path + "/page" + std::to_string(mask) + ".html";
        EXPECT_EQ(write_through(name, "x\n"), 0);
        // The umask belongs to the whole process, so it is put back before an assertion can leave
        // the test.
        umask(old);
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST(SafeFile, ReadingNeverFollowsALinkNorWaitsOnAFifo)
{
    reset_settings();
    verbose = 1;
    temp_dir t;
    write_file(t.path + "/plain", "text\n");
    ASSERT_EQ(symlink((t.path + "/plain").c_str(), (t.path + "/link").c_str()), 0);
    // Opening a FIFO to read normally waits for a writer. There is none here, so a plain open
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((t.path + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((t.path + "/dir").c_str(), 0755), 0);
    static const struct { const char *name; int why; bool told; } cases[] = {
        {"plain", READ_OK, false},
        {"missing", READ_MISSING, false},
        {"link", READ_NOT_REGULAR, true},
        {"fifo", READ_NOT_REGULAR, true},
        {"dir", READ_NOT_REGULAR, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = t.path + "/" + c.name;
        // Starts at a value that is not expected in any case, which shows that safe_read_open sets
        // it on success and on failure alike.
        int why = -1;
        testing::internal::CaptureStderr();
        FILE *fp = safe_read_open(name.c_str(), &why);
        // A missing file is told to the caller only through why; the message is for names that
        // exist but are not regular files.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.told ? "Error: Not a regular file, left alone: " + name + "\n" : "");
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(fp != nullptr, c.why == READ_OK);
        if (fp != nullptr) {
            char line[16] = "";
            EXPECT_NE(fgets(line, sizeof line, fp), nullptr);
            EXPECT_STREQ(line, "text\n");
            fclose(fp);
        }
    }
}

TEST(SafeFile, TemporaryFilesOfKilledRunsAreRemoved)
{
    reset_settings();
    verbose = 2;
    // remove_stale_temps takes no path and works on the current directory, so the test moves into
    // an empty one.
    in_temp_dir t;
    write_file("outside", "precious\n");
    // A stale name needs some text before ".statmill-tmp-", then two numbers joined by a dash, and
    // nothing after them. The names that stay break one part each: no number, a missing second or
    // first number, a suffix, or no text in front.
    static const struct { const char *name; bool stale; } cases[] = {
        {"statmill.hist.statmill-tmp-123-0", true},
        {"usage_0515.html.statmill-tmp-9-12", true},
        {"index.html.statmill-tmp-1-1", true},  // a link: removed, its target kept
        {"statmill.current", false},
        {"notes.statmill-tmp-x", false},
        {"a.statmill-tmp-1-", false},
        {"a.statmill-tmp--1", false},
        {"a.statmill-tmp-1-2.bak", false},
        {".statmill-tmp-1-1", false},
        {"dir.statmill-tmp-1-1", false},  // a directory is never removed
    };
    for (const auto &c : cases) {
        std::string n = c.name;
        if (n == "index.html.statmill-tmp-1-1")
            ASSERT_EQ(symlink("outside", c.name), 0);
        else if (n == "dir.statmill-tmp-1-1")
            ASSERT_EQ(mkdir(c.name, 0755), 0);
        else
            write_file(c.name, "x");
    }
    testing::internal::CaptureStdout();
    remove_stale_temps();
    std::string out = testing::internal::GetCapturedStdout();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        struct stat st;
        // lstat asks about the entry itself, so the link counts as gone only when the link was
        // removed, whatever became of its target.
        EXPECT_EQ(lstat(c.name, &st) == 0, !c.stale);
        // The message has to appear for the removed files and for no other, so a directory that is
        // kept must not be reported either.
        EXPECT_EQ(out.find(std::string("Removed a temporary file of an earlier run: ") + c.name +
                           "\n") != std::string::npos,
                  c.stale);
    }
    EXPECT_EQ(read_file("outside"), "precious\n");
}
