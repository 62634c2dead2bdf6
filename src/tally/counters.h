// tally/counters.h -- the month's counters and their resets.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "lang/lang.h"

struct hnode;
struct unode;
struct rnode;
struct anode;
struct country_code;

extern uint32_t t_hit, t_file, t_site, t_url, t_ref, t_agent;
extern double t_xfer;
extern uint32_t tm_hit[31], tm_file[31], tm_site[31];  // element d-1 is day d
extern double tm_xfer[31];
extern uint32_t th_hit[24], th_file[24];               // element h is hour h
extern double th_xfer[24];
extern uint32_t mh_hit;   // peak hits of one clock hour, over the hours closed
extern int f_day, l_day;  // first and last day with records; 1 after a reset

// Working counters of the current hour and day (not reset by init_counters).
extern uint32_t ht_hit;
extern uint32_t dt_site;

struct response_code {
    const char *desc;  // catalogue text of the row
    uint32_t count;
};
extern response_code response[RESPONSE_ROWS];

// Rows 0..37 are the rows of old; the rest were added after them.
enum { RESPONSE_ROWS_OLD = 38 };
// Row of the response table for a status code; 0 for a code without a row.
int resp_row(int code);
// Status code of row 1..RESPONSE_ROWS - 1 (0 for row 0).
int resp_code_of_row(int row);

// The rows a top table chooses: slot[0..filled) point at the nodes, in
// descending order of hits. The slots are allocated as a month's table
// fills them (report/top_select.h), so their memory grows with the rows
// shown, never with the rows asked for; cap is how many there are.
template <typename Node> struct top_slots {
    Node **slot;
    int cap;
};
extern top_slots<hnode> top_sites;
extern top_slots<unode> top_urls;
extern top_slots<rnode> top_refs;
extern top_slots<anode> top_agents;
// The countries' slots, allocated at start-up: ntop_ctrys of them, at most
// one for each country of the table.
extern country_code **top_ctrys;

// Sets every slot back to null; the slots stay allocated.
template <typename Node> void clear_top_slots(top_slots<Node> *t)
{
    for (int i = 0; i < t->cap; i++)
        t->slot[i] = nullptr;
}

// Frees the slots (a new run starts without any).
template <typename Node> void free_top_slots(top_slots<Node> *t)
{
    free(t->slot);
    *t = top_slots<Node>{};
}

// Zeroes the month counters, the response rows and the country counters.
void init_counters();
// init_counters, then empties the five tally tables and the top-table slots.
void clear_month();
