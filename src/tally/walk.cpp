// tally/walk.cpp -- the notes of walk_table (see walk.h).
#include "tally/walk.h"

#include <cstdlib>

walk_lane walk_lanes[WALK_LANES];

int walk_lane_push(walk_lane *lane, void *node)
{
    if (lane->len == lane->cap) {
        size_t cap = lane->cap ? lane->cap * 2 : 256;
        void **grown = tally_fail_alloc ? nullptr
                                        : (void **)realloc(lane->nodes, cap * sizeof *grown);
        if (grown == nullptr)
            return 1;
        lane->nodes = grown;
        lane->cap = cap;
    }
    lane->nodes[lane->len++] = node;
    return 0;
}
