// tests/base/settings_test.cpp -- the number of threads a run takes.
#include <gtest/gtest.h>

#include "base/settings.h"

TEST(Settings, ThreadsOfARun)
{
    static const unsigned long long MB = 1ull << 20;
    static const struct {
        int setting, processors;
        unsigned long long log_bytes;
        int want;
    } cases[] = {
        {0, 15, 1000 * MB, 8},     // the processors less two, at most eight
        {0, 10, 1000 * MB, 8},
        {0, 9, 1000 * MB, 7},
        {0, 8, 1000 * MB, 6},
        {0, 6, 1000 * MB, 4},
        {0, 5, 1000 * MB, 3},      // at least three
        {0, 4, 1000 * MB, 3},
        {0, 2, 1000 * MB, 3},
        {0, 1, 1000 * MB, 1},      // a single processor
        {0, 0, 1000 * MB, 1},      // the count could not be read
        {0, 15, 4 * MB - 1, 1},    // a small log
        {0, 15, 4 * MB, 8},
        {0, 15, 0, 8},             // size unknown (a pipe): maybe large
        {1, 15, 1000 * MB, 1},     // a number given is taken as it is
        {3, 15, 1, 3},
        {12, 2, 1000 * MB, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.processors << " " << c.log_bytes);
        EXPECT_EQ(threads_for_run(c.setting, c.processors, c.log_bytes), c.want);
    }
}

