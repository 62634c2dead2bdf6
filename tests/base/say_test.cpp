// tests/base/say_test.cpp -- the one door for console text: messages about
// log records, written at once or kept in sinks and written in key order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/say.h"
#include "base/settings.h"

namespace {

const char *const kind_a = "Warning: A";  // two kinds, told apart by their texts
const char *const kind_b = "Warning: B";

// Says what line n of the log makes a thread say: a message of kind a
// (with its text under debug_mode), on every third line one of kind b, and
// on every fifth a plain warning.
void say_line_n(int n)
{
    say_line = (uint64_t)n;
    say_record(kind_a);
    if (debug_mode)
        say_warning(": text %d", n);
    say_warning("\n");
    say_record_end();
    if (n % 3 == 0) {
        say_record(kind_b);
        say_warning("\n");
        say_record_end();
    }
    if (n % 5 == 0)
        say_warning("plain %d\n", n);
}

// What lines 1..n say, written at once, then the summary.
std::string said_at_once(int n)
{
    say_record_reset();
    testing::internal::CaptureStderr();
    for (int i = 1; i <= n; i++)
        say_line_n(i);
    say_record_summary("in all", "shown");
    return testing::internal::GetCapturedStderr();
}

// The same said by two threads into two sinks (odd lines, even lines) and
// written out by key.
std::string said_in_sinks(int n)
{
    say_record_reset();
    say_sink odd{}, even{};
    for (int i = 1; i <= n; i++) {
        say_into = i % 2 ? &odd : &even;
        say_key = (uint64_t)i;
        say_line_n(i);
    }
    say_into = nullptr;
    testing::internal::CaptureStderr();
    say_sink *sinks[2] = {&even, &odd};
    say_sinks_flush(sinks, 2, UINT64_MAX);
    say_record_summary("in all", "shown");
    std::string out = testing::internal::GetCapturedStderr();
    say_sink_free(&odd);
    say_sink_free(&even);
    return out;
}

}  // namespace

TEST(SayRecord, TenOfAKindThenHowManyTheSameAtOnceAndInSinks)
{
    say_log = "a.log";
    static const struct {
        int verbose, debug;
        const char *first, *eleventh, *summary;
    } cases[] = {
        {2, 0, "Warning: A (a.log:1)\n", "",
         "Warning: A: 20 in all, 10 shown\n"},
        {1, 0, "", "", "Warning: A: 20 in all\nWarning: B: 6 in all\n"},
        {1, 1, "Warning: A (a.log:1): text 1\n", "Warning: A (a.log:11): text 11\n", ""},
        {0, 1, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.verbose << " " << c.debug);
        reset_settings();
        verbose = c.verbose;
        debug_mode = c.debug;
        std::string once = said_at_once(20);
        EXPECT_EQ(said_in_sinks(20), once);
        EXPECT_EQ(once.rfind(c.first, 0), 0u) << once;
        if (c.eleventh[0] != '\0')
            EXPECT_NE(once.find(c.eleventh), std::string::npos) << once;
        else
            EXPECT_EQ(once.find("(a.log:11)"), std::string::npos) << once;
        if (c.summary[0] != '\0') {
            ASSERT_GE(once.size(), strlen(c.summary));
            EXPECT_EQ(once.substr(once.size() - strlen(c.summary)), c.summary);
        }
        // Plain warnings are never held back.
        EXPECT_EQ(once.find("plain 20\n") != std::string::npos, c.verbose != 0);
    }
    reset_settings();
    say_record_reset();
    say_log = nullptr;
}
