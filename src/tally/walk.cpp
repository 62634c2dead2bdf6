// tally/walk.cpp -- the walks of the tally tables (see walk.h).
#include "tally/walk.h"

#include <cstdlib>

#include "tally/node_store.h"

// Holds the notes shared by walks over a whole table and starts those walks; the lanes keep their
// memory between walks, as walk_gather only sets len back to 0.
walk_lane walk_lanes[WALK_LANES];

int walk_lane_push(walk_lane *lane, void *node)
{
    if (lane->len == lane->cap) {
        size_t cap = lane->cap ? lane->cap * 2 : 256;
        void **grown = tally_fail_alloc ? nullptr
                                        : (void **)realloc(lane->nodes, cap * sizeof *grown);
        // A failed realloc leaves the old block valid, so nodes and cap change only after this
        // test.
        if (grown == nullptr)
            return 1;
        lane->nodes = grown;
        lane->cap = cap;
    }
    lane->nodes[lane->len++] = node;
    return 0;
}

void walk_begin(table_walk<hnode> *w, hnode_table *t)
{
    // The sync comes first because walk_start already notes the first sixteen chains.
    if (t == &sd_htab)
        sync_day_sites();
    walk_start(w, t->bucket);
}

void walk_begin(table_walk<unode> *w, const unode_table *t) { walk_start(w, t->bucket); }
void walk_begin(table_walk<rnode> *w, const rnode_table *t) { walk_start(w, t->bucket); }
void walk_begin(table_walk<anode> *w, const anode_table *t) { walk_start(w, t->bucket); }
