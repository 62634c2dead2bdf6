// tests/report/top_setup.h -- shared set-up of the top-table tests: clean
// globals, slot arrays of the tests' own, and capture of what a table
// function writes to out_fp.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "driver/reset.h"
#include "report/page.h"
#include "tally/counters.h"
#include "tally/nlist.h"

enum { TEST_SLOTS = 400 };  // more than any N the tests use

// Settings and lists to their defaults, no top rows yet (their slots grow as
// they fill), TEST_SLOTS country slots, and an empty month.
inline void reset_top_globals()
{
    reset_settings();
    reset_lists();
    reset_run();  // frees the slots a test before filled
    top_ctrys = (country_code **)calloc(TEST_SLOTS, sizeof *top_ctrys);
    clear_month();
}

// Runs write with out_fp on a memory stream and returns the bytes written.
inline std::string capture_out(void (*write)())
{
    char *buf = nullptr;
    size_t len = 0;
    out_fp = open_memstream(&buf, &len);
    write();
    fclose(out_fp);
    out_fp = nullptr;
    std::string s(buf, len);
    free(buf);
    return s;
}
