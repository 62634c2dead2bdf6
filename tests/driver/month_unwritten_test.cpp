// tests/driver/month_unwritten_test.cpp -- the state follows the files it
// stands for: when the history that holds the line of a month closed in the
// run cannot be written, the previous state stays. (The pages and graphs of
// a month's close: e2e/run_incremental_test.cpp.)
#include <gtest/gtest.h>

#include "record/record_feed.h"

TEST(MonthUnwritten, HistoryNotWrittenKeepsThePreviousState)
{
    static const struct {
        const char *what;
        bool closes;  // a month closes in the run
    } cases[] = {{"a month closed", true}, {"no month closed", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start_records();
        temp_dir t;
        std::string state = t.path + "/statmill.current";
        std::string hist = t.path + "/no-such-folder/statmill.hist";  // it cannot be written
        write_file(state, "the previous state\n");
        incremental = 1;
        state_fname = state.c_str();
        hist_fname = hist.c_str();
        if (c.closes)
            feed_line(log_line("a", "30/Nov/1998:10:00:00", "/", "200", "1"));
        feed_line(log_line("a", "01/Dec/1998:10:00:00", "/", "200", "1"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(end_of_run(), RUN_UNWRITTEN);
        std::string err = testing::internal::GetCapturedStderr();
        std::string said = "Error: Unable to write history file " + hist + "\n";
        if (c.closes) {
            said += "Error: A month closed in this run could not be written whole; the state is "
                    "not saved, so the next run reads these lines again\n";
            EXPECT_EQ(read_file(state), "the previous state\n");
        } else {
            // The month is the state's: the next run writes its history line.
            EXPECT_EQ(read_file(state).substr(0, 16), "1998 12 1 10 0 0");
        }
        EXPECT_EQ(err, said);
        clear_month();
    }
}
