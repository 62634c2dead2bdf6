// driver/reset.cpp -- reset_run (see reset.h).
#include "driver/reset.h"

#include "base/log_positions.h"
#include "driver/logs.h"
#include "persist/history.h"
#include "persist/safe_file.h"
#include "persist/state.h"
#include "record/agent_kinds.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"

void reset_run()
{
    draw_name_key();  // before anything is counted, and so hashed
    top_sites = nullptr;
    top_ctrys = nullptr;
    top_urls = nullptr;
    top_refs = nullptr;
    top_agents = nullptr;
    top_notfound = nullptr;
    top_browsers = top_systems = top_robots = nullptr;
    tally_split(1, 0);  // one table, counted in by the main thread
    clear_month();  // the counters, the five tables and those of the kinds
    clear_agent_kinds();
    dt_site = 0;
    ht_hit = 0;
    ul_bogus = 0;
    reset_current_time();
    clear_history();
    safe_failures = 0;
    clear_log_positions();
    reset_run_logs();
    state_left_alone = state_refused = 0;
}
