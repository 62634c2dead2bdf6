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

// Settings and lists to their defaults, slot arrays of TEST_SLOTS entries,
// and an empty month.
inline void reset_top_globals()
{
    static hnode *site_slots[TEST_SLOTS];
    static unode *url_slots[TEST_SLOTS];
    static rnode *ref_slots[TEST_SLOTS];
    static anode *agent_slots[TEST_SLOTS];
    static country_code *ctry_slots[TEST_SLOTS];
    reset_settings();
    reset_lists();
    reset_run();
    top_sites = site_slots;
    top_urls = url_slots;
    top_refs = ref_slots;
    top_agents = agent_slots;
    top_ctrys = ctry_slots;
    clear_month();  // empties the slots a test before may have filled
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
