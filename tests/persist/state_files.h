// tests/persist/state_files.h -- the fixture and texts shared by the state file tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/log_positions.h"
#include "base/settings.h"
#include "base/text.h"
#include "driver/reset.h"
#include "persist/state.h"
#include "support/run_program.h"
#include "support/state_text.h"
#include "support/tables.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"

namespace persist_test {

inline std::string repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

// Lines 1 to 95: the given first two lines, then every other counter zero.
inline std::string state_head(const std::string &when, const std::string &totals = "0 0 0 0 0 0 0")
{
    return when + "\n" + totals + "\n" + "0 0 0 1 1\n" + repeat("0 0 0 0\n", 31) +
           repeat("0 0 0\n", 24) + repeat("0\n", 36) + "0 0\n";
}

// Lines 1 to 95 as save_state writes them: line 95 with the format too.
inline std::string saved_head(const std::string &when, const std::string &totals = "0 0 0 0 0 0 0")
{
    std::string head = state_head(when, totals);
    return head.substr(0, head.size() - 1) + " 2\n";
}

// The end lines of all five tables with no node in any, and the sections
// after them, empty.
inline const char *const empty_tables = "0 0 0 0 0\n0 0 0 0 0\n0\n0 0 0 0\n0\n0 0\n0\n0 0\n";
inline const char *const empty_sections = "[logs]\n";

struct StateFile : testing::Test {
    temp_dir dir;
    std::string path;
    void SetUp() override
    {
        reset_settings();
        reset_lists();
        reset_run();
        verbose = 1;
        path = dir.path + "/statmill.current";
        state_fname = path.c_str();
    }
    void TearDown() override { clear_month(); }
    // Restores the text as the state file; returns what went to standard error.
    std::string restore(const std::string &text)
    {
        write_file(path, text);
        testing::internal::CaptureStderr();
        restore_state();
        return testing::internal::GetCapturedStderr();
    }
    // What a refused file writes to standard error.
    std::string refused(int line) const
    {
        return "Error: Damaged state file, not used: " + path + ", line " + std::to_string(line) +
               "\nThe month starts afresh; the damaged file is kept as " + path + ".bad\n";
    }
};

}  // namespace persist_test
