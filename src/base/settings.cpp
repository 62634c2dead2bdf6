// base/settings.cpp -- every setting is defined here and nowhere else.
#include "base/settings.h"

LINE_APART int verbose, debug_mode;
int time_me, local_time, ignore_hist, hourly_graph, hourly_stats;
int shade_groups, hlite_groups, incremental, thread_count;
int report_style, json_output;
LINE_APART int mangle_agent;
const char *hname, *log_fname, *out_dir, *hist_fname, *state_fname, *lock_fname, *msg_title;
const char *geo_fname;
const char *const *log_names;
int log_count;
int ntop_sites, ntop_urls, ntop_ctrys;
LINE_APART int ntop_refs, ntop_agents;
int ntop_notfound, ntop_browsers, ntop_systems, ntop_robots;
const char *agent_rules, *log_format_text;
LINE_APART uint32_t total_rec, ign_rec, bad_rec;
LINE_APART int good_rec;

// The build gives the version from the project's one place (CMakeLists.txt).
#if !defined(STATMILL_VERSION) || !defined(STATMILL_EDIT_LEVEL)
#error "STATMILL_VERSION and STATMILL_EDIT_LEVEL come from the build (CMakeLists.txt)"
#endif
const char *const version = STATMILL_VERSION;
const char *const editlvl = STATMILL_EDIT_LEVEL;
const char *const moddate = "23-Dec-1998";
const char *const notice = "statmill is free software under the MIT licence.";

int threads_for_run(int setting, int processors, unsigned long long log_bytes)
{
    if (setting > 0)
        return setting;
    if (processors <= 1 || (log_bytes != 0 && log_bytes < SMALL_LOG_BYTES))
        return 1;
    // The reader and the main thread run beside the -j threads; one thread
    // for each processor oversubscribes them and every handover waits for a
    // thread the scheduler has put aside (measured with taskset: on 8
    // processors -j 6 beat -j 8 by a third, on 6 -j 4 beat -j 6). Below
    // three, the threads lose the parts that count beside the main thread,
    // which costs more than sharing a processor: on 2 to 4 processors -j 3
    // was the fastest.
    int n = processors - 2;
    if (n < DEFAULT_THREADS_MIN)
        n = DEFAULT_THREADS_MIN;
    return n < DEFAULT_THREADS ? n : DEFAULT_THREADS;
}

void reset_settings()
{
    verbose = 2;
    debug_mode = 0;
    time_me = 0;
    local_time = 1;
    ignore_hist = 0;
    hourly_graph = 1;
    hourly_stats = 1;
    shade_groups = 1;
    hlite_groups = 1;
    mangle_agent = 0;
    incremental = 0;
    thread_count = 0;
    report_style = STYLE_CLASSIC;
    json_output = 0;
    hname = nullptr;
    log_fname = nullptr;
    log_names = nullptr;
    log_count = 0;
    out_dir = nullptr;
    hist_fname = "statmill.hist";
    state_fname = "statmill.current";
    lock_fname = "statmill.lock";
    geo_fname = nullptr;
    ntop_sites = 30;
    ntop_urls = 30;
    ntop_refs = 30;
    ntop_agents = 15;
    ntop_ctrys = 50;
    ntop_notfound = ntop_browsers = ntop_systems = ntop_robots = 0;
    agent_rules = nullptr;
    log_format_text = nullptr;
    total_rec = ign_rec = bad_rec = 0;
    good_rec = 0;
    msg_title = nullptr;
}
