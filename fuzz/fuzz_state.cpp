// fuzz/fuzz_state.cpp -- arbitrary bytes as the incremental state file.
// restore_state reads it into the counters, the tables and the sections
// ([logs], and those of the tables of URLs not found, browsers, systems and
// robots, which are on); save_state then writes what was restored. A file that was taken
// must read back as it was written: restoring the saved file and saving it
// again gives the same bytes, and a file that was refused restored nothing.
#include <cstdio>
#include <string>

#include "base/log_positions.h"
#include "base/settings.h"
#include "driver/reset.h"
#include "fuzz_input_file.h"
#include "persist/state.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"
#include "tally/nlist.h"
#include "tally/walk.h"

// 1 when the table holds a node, walked as every reader walks it.
template <typename Node, typename Table> static int has_nodes(Table *t)
{
    table_walk<Node> w;
    walk_begin(&w, t);
    return walk_next(&w) != nullptr;
}

// 1 when something of the file was kept: a counter, the time, a position,
// a node of any table.
static int restored_anything()
{
    return t_hit != 0 || t_xfer != 0 || response[0].count != 0 || cur_month != 0 ||
           log_position_count != 0 || has_nodes<hnode>(&sm_htab) ||
           has_nodes<hnode>(&sd_htab) || has_nodes<unode>(&um_htab) ||
           has_nodes<rnode>(&rm_htab) || has_nodes<anode>(&am_htab) || nf_htab.total != 0 ||
           br_htab.total != 0 || os_htab.total != 0 || bot_htab.total != 0;
}

static std::string contents(const std::string &path)
{
    std::string text;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;)
        text.append(buf, n);
    fclose(fp);
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset_settings();
    reset_lists();
    reset_run();
    verbose = 0;
    ntop_notfound = ntop_browsers = ntop_systems = ntop_robots = 10;
    fuzz_file f;
    if (fuzz_file_write(&f, "statmill.current", data, size) == 0) {
        state_fname = f.path.c_str();
        restore_state();
        if (state_refused) {
            if (restored_anything())
                __builtin_trap();  // a refused file must restore nothing
        } else {
            save_state();
            std::string saved = contents(f.path);
            reset_run();
            restore_state();
            if (state_refused)
                __builtin_trap();  // what save_state writes must read back
            save_state();
            if (contents(f.path) != saved)
                __builtin_trap();
        }
    }
    remove((f.path + ".bad").c_str());
    fuzz_file_remove(&f);
    reset_run();
    return 0;
}
