// tally/walk.h -- visiting a tally table's nodes in walking order, quickly.
//
// The walking order (buckets 0..2047, each chain from its head) decides ties
// in the top tables, and the order in which amounts are summed. Following one
// chain node by node waits for memory at nearly every step once a month holds
// a few hundred thousand nodes, so walk_table follows sixteen chains at once,
// noting each chain's nodes, and then visits the notes chain by chain: the
// order is the same, and sixteen cache misses are under way instead of one.
#pragma once

#include <cstddef>

#include "tally/hashtab.h"

enum { WALK_LANES = 16 };

struct walk_lane {
    void **nodes;
    size_t len, cap;
};
extern walk_lane walk_lanes[WALK_LANES];

// Appends node to the lane; 1 when memory is exhausted (the lane unchanged).
int walk_lane_push(walk_lane *lane, void *node);

// Calls visit(node) for every node of the table in walking order.
template <typename Node, typename Visit> void walk_table(Node *const *bucket, Visit visit)
{
    static_assert((int)MAXHASH % (int)WALK_LANES == 0, "the lanes cover the buckets evenly");
    for (int b = 0; b < MAXHASH; b += WALK_LANES) {
        Node *cur[WALK_LANES];
        int live = 0, failed = 0;
        for (int k = 0; k < WALK_LANES; k++) {
            cur[k] = bucket[b + k];
            walk_lanes[k].len = 0;
            live += cur[k] != nullptr;
        }
        while (live > 0 && !failed) {
            for (int k = 0; k < WALK_LANES; k++) {
                if (cur[k] == nullptr)
                    continue;
                if (walk_lane_push(&walk_lanes[k], cur[k]) != 0) {
                    failed = 1;
                    break;
                }
                // The visit reads the node's first bytes, which may lie on
                // another cache line than its next pointer.
                __builtin_prefetch(cur[k]);
                cur[k] = cur[k]->next;
                live -= cur[k] == nullptr;
            }
        }
        if (failed) {  // no room for the notes: these chains one node at a time
            for (int k = 0; k < WALK_LANES; k++)
                for (Node *p = bucket[b + k]; p != nullptr; p = p->next)
                    visit(p);
            continue;
        }
        for (int k = 0; k < WALK_LANES; k++) {
            const walk_lane *lane = &walk_lanes[k];
            for (size_t i = 0; i < lane->len; i++) {
                if (i + 8 < lane->len)
                    __builtin_prefetch(lane->nodes[i + 8]);
                visit((Node *)lane->nodes[i]);
            }
        }
    }
}
