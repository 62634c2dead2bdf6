// tests/base/regular_file_test.cpp -- named files opened for reading only
// when they are regular files, and never waiting on a FIFO.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/regular_file.h"
#include "support/in_child.h"
#include "support/run_program.h"

TEST(RegularFile, OnlyARegularFileIsOpenedAndAFifoIsNotWaitedOn)
{
    temp_dir t;
    write_file(t.path + "/plain", "text\n");
    ASSERT_EQ(symlink((t.path + "/plain").c_str(), (t.path + "/link").c_str()), 0);
    ASSERT_EQ(symlink((t.path + "/nowhere").c_str(), (t.path + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((t.path + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((t.path + "/dir").c_str(), 0755), 0);
    static const struct {
        const char *name;
        int links, why;
    } cases[] = {
        {"plain", READ_LINKS, READ_OK},
        {"plain", READ_NO_LINKS, READ_OK},
        {"missing", READ_LINKS, READ_MISSING},
        {"link", READ_LINKS, READ_OK},
        {"link", READ_NO_LINKS, READ_NOT_REGULAR},
        {"dangling", READ_LINKS, READ_MISSING},
        {"dangling", READ_NO_LINKS, READ_NOT_REGULAR},
        {"fifo", READ_LINKS, READ_NOT_REGULAR},
        {"dir", READ_LINKS, READ_NOT_REGULAR},
        {"/dev/null", READ_LINKS, READ_NOT_REGULAR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.links == READ_LINKS ? "" : ", no links"));
        std::string name = c.name[0] == '/' ? c.name : t.path + "/" + c.name;
        // In a child with an alarm, so that an open that waits fails the
        // case instead of stopping the tests; the child's status is *why,
        // or 9 when the file it opened did not read as it should.
        int st = exit_status_in_child(10, [&] {
            int why = -1;
            FILE *fp = fopen_regular(name.c_str(), c.links, &why);
            if ((fp != nullptr) != (why == READ_OK))
                return 9;
            if (fp != nullptr) {
                char line[16] = "";
                int blocking = (fcntl(fileno(fp), F_GETFL) & O_NONBLOCK) == 0;
                if (!blocking || fgets(line, sizeof line, fp) == nullptr ||
                    std::string(line) != "text\n")
                    return 9;
                fclose(fp);
            }
            return why;
        });
        EXPECT_EQ(st, c.why) << (st == -1 ? "the open waited" : "");
    }
}
