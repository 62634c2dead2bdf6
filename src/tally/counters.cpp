// tally/counters.cpp -- the month's counters, init_counters and clear_month.
#include "tally/counters.h"

#include <cstring>

#include "base/settings.h"
#include "tally/country.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"
#include "tally/parts.h"

// Written for every record (see LINE_APART).
LINE_APART uint32_t t_hit, t_file;
// Counts of distinct names: get_node raises them only when it creates a node that is not a group,
// hidden ones included. While the tables are split, the parts count on their own and tally_fold
// adds the sums here.
uint32_t t_site, t_url, t_ref, t_agent;
LINE_APART double t_xfer;
LINE_APART uint32_t tm_hit[31], tm_file[31];
uint32_t tm_site[31];
LINE_APART double tm_xfer[31];
LINE_APART uint32_t th_hit[24], th_file[24];
LINE_APART double th_xfer[24];
LINE_APART uint32_t mh_hit;
LINE_APART int f_day = 1, l_day = 1;
LINE_APART uint32_t ht_hit;
LINE_APART uint32_t dt_site;
LINE_APART response_code response[RESPONSE_ROWS];

top_slots<hnode> top_sites;
top_slots<unode> top_urls;
top_slots<rnode> top_refs;
top_slots<anode> top_agents;
country_code **top_ctrys;

// Status codes of rows 1..51; row 0 collects every other code. Rows 38 on
// came later (the codes of today's servers), after the rows of old, so that
// a row's number keeps its code.
static const short row_code[RESPONSE_ROWS] = {
    0,   100, 101, 200, 201, 202, 203, 204, 205, 206, 300, 301, 302,
    303, 304, 305, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409,
    410, 411, 412, 413, 414, 415, 500, 501, 502, 503, 504, 505,
    307, 308, 416, 417, 421, 422, 426, 428, 429, 431, 444, 451, 499, 511,
};

int resp_row(int code)
{
    // The rows are in ascending order of code, in runs: 100-101, 200-206,
    // 300-305, 400-415, 500-505.
    if (code >= 100 && code <= 101) return code - 100 + 1;
    if (code >= 200 && code <= 206) return code - 200 + 3;
    if (code >= 300 && code <= 305) return code - 300 + 10;
    if (code >= 400 && code <= 415) return code - 400 + 16;
    if (code >= 500 && code <= 505) return code - 500 + 32;
    for (int row = RESPONSE_ROWS_OLD; row < RESPONSE_ROWS; row++)
        if (row_code[row] == code)
            return row;
    return 0;
}

int resp_code_of_row(int row)
{
    // A row outside the table gives 0 as well, so the array is never read past its ends.
    return row >= 0 && row < RESPONSE_ROWS ? row_code[row] : 0;
}

void init_counters()
{
    for (int i = 0; i < RESPONSE_ROWS; i++) {
        response[i].desc = response_desc[i];
        response[i].count = 0;
    }
    for (int i = 0; i < 31; i++) {
        tm_xfer[i] = 0.0;
        tm_site[i] = tm_file[i] = tm_hit[i] = 0;
    }
    for (int i = 0; i < 24; i++) {
        th_file[i] = th_hit[i] = 0;
        th_xfer[i] = 0.0;
    }
    // The first call also builds the sorted keys that the country lookups search.
    init_countries();
    t_agent = t_ref = t_url = t_site = t_file = t_hit = 0;
    t_xfer = 0.0;
    mh_hit = 0;
    l_day = f_day = 1;
}

void clear_month()
{
    tally_sync();  // the parts of the threaded record path have counted everything
    init_counters();
    del_hlist(&sd_htab);
    del_ulist(&um_htab);
    del_hlist(&sm_htab);
    del_rlist(&rm_htab);
    del_alist(&am_htab);
    clear_kinds();
    clear_top_slots(&top_sites);
    if (ntop_ctrys > 0 && top_ctrys) memset(top_ctrys, 0, sizeof *top_ctrys * (size_t)ntop_ctrys);
    clear_top_slots(&top_urls);
    clear_top_slots(&top_refs);
    clear_top_slots(&top_agents);
}
