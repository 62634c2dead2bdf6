// driver/reset.cpp -- reset_run (see reset.h).
#include "driver/reset.h"

#include <cstdlib>

#include "base/log_positions.h"
#include "base/say.h"
#include "driver/logs.h"
#include "driver/run.h"
#include "persist/history.h"
#include "persist/safe_file.h"
#include "persist/state.h"
#include "record/agent_kinds.h"
#include "record/process.h"
#include "record/steps.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"

void reset_run()
{
    draw_name_key();  // before anything is counted, and so hashed
    say_record_reset();
    free_top_slots(&top_sites);
    free(top_ctrys);
    top_ctrys = nullptr;
    free_top_slots(&top_urls);
    free_top_slots(&top_refs);
    free_top_slots(&top_agents);
    free_top_slots(&top_notfound);
    free_top_slots(&top_browsers);
    free_top_slots(&top_systems);
    free_top_slots(&top_robots);
    tally_split(1, 0);  // one table, counted in by the main thread
    clear_month();  // the counters, the five tables and those of the kinds
    clear_agent_kinds();
    dt_site = 0;
    ht_hit = 0;
    ul_bogus = 0;
    reset_current_time();
    clear_history();
    hist_damaged = 0;
    safe_failures = 0;
    clear_log_positions();
    reset_run_logs();
    months_closed = month_unwritten = 0;
    earlier_recs = earlier_records{};
    reset_logs_back();
    state_left_alone = state_refused = 0;
}
