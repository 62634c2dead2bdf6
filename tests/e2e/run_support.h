// tests/e2e/run_support.h -- shared helpers of the whole-run tests.
// Every run gets a fixed time of generation and the UTC zone, so the pages
// it writes are the same from run to run and can be compared byte for byte.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace run_e2e {

// 01-Jan-2000 00:00 UTC: the time of generation printed on every page.
inline const char *const fixed_epoch = "946684800";

inline run_options fixed_clock(run_options opt = {})
{
    opt.env.push_back({"SOURCE_DATE_EPOCH", fixed_epoch});
    opt.env.push_back({"TZ", "UTC"});
    return opt;
}

// Runs the English program in dir with the fixed clock.
inline run_result run_en(const std::string &dir, const std::vector<std::string> &args,
                         run_options opt = {})
{
    return run_in(dir, STATMILL_BIN, args, fixed_clock(std::move(opt)));
}

// Options that put runs/split.log into the work folder as split.log.
inline run_options split_log()
{
    run_options opt;
    opt.files["split.log"] = fixture("runs/split.log");
    return opt;
}

// The lines of a text, sorted: for files whose line order may differ.
inline std::vector<std::string> sorted_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The state file without its sections: the month's figures and tables,
// which a run over the whole log and a run in parts must both end with
// (the [logs] section says where each log stopped, which differs).
inline std::string month_state(const std::string &state)
{
    size_t sections = state.find("\n[");
    return sections == std::string::npos ? state : state.substr(0, sections + 1);
}

// The files of want are in got as well, the same byte for byte, but for the
// state file, of which only the month must be the same (month_state), and
// for the names that begin with one of skip (the run's own inputs, or files
// that may differ).
inline void expect_same_files(const run_result &want, const run_result &got,
                              const std::vector<std::string> &skip)
{
    for (const auto &f : want.files) {
        const std::string &n = f.first;
        bool skipped = false;
        for (const auto &prefix : skip)
            skipped = skipped || n.compare(0, prefix.size(), prefix) == 0;
        if (skipped)
            continue;
        SCOPED_TRACE(n);
        ASSERT_EQ(got.files.count(n), 1u);
        if (n == "statmill.current")
            EXPECT_EQ(month_state(got.files.at(n)), month_state(f.second));
        else
            EXPECT_TRUE(got.files.at(n) == f.second);
    }
}

// The files a run leaves whose names start with prefix and end with suffix.
inline std::vector<std::string> names_like(const run_result &r, const std::string &prefix,
                                           const std::string &suffix)
{
    std::vector<std::string> names;
    for (const auto &f : r.files) {
        const std::string &n = f.first;
        if (n.size() >= prefix.size() + suffix.size() && n.compare(0, prefix.size(), prefix) == 0
            && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(n);
    }
    return names;
}

} // namespace run_e2e
