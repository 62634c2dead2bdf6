// tally/walk.h -- visiting a tally table's nodes in walking order, quickly.
//
// The walking order (buckets 0..2047, each chain from its head) decides ties
// in the top tables, the order in which amounts are summed and the order of
// the state file. Following one chain node by node waits for memory at
// nearly every step once a month holds a few hundred thousand nodes, so a
// walk follows sixteen chains at once, noting each chain's nodes, and then
// hands out the notes chain by chain: the order is the same, and sixteen
// cache misses are under way instead of one.
//
// Every reader of a table walks it this way:
//     table_walk<hnode> w;
//     walk_begin(&w, &sm_htab);
//     for (hnode *p; (p = walk_next(&w)) != nullptr;)
//         ...
// A walk of the day's site table first brings it up to date with the day's
// sites that the month's nodes still hold (see hashtab.cpp), so it always
// sees every site of the day. The notes are shared: one walk at a time, but
// for the walks of walk_range, which keep their notes in lanes of their own
// (a month's close walks the tables in several threads at once, each over
// a range of the buckets).
#pragma once

#include <cstddef>

#include "tally/hashtab.h"

enum { WALK_LANES = 16 };

struct walk_lane;

template <typename Node> struct table_walk {
    Node *const *bucket;
    int end;         // the bucket after the last one walked
    walk_lane *lanes;  // WALK_LANES of them, for the notes
    int base;        // first of the sixteen buckets being handed out
    int lane;        // the lane (bucket base + lane) being handed out
    size_t at;       // its next note
    int one_by_one;  // no room for the notes: these chains node by node
    Node *chain;     // the next node when one_by_one
};

void walk_begin(table_walk<hnode> *w, hnode_table *t);
void walk_begin(table_walk<unode> *w, const unode_table *t);
void walk_begin(table_walk<rnode> *w, const rnode_table *t);
void walk_begin(table_walk<anode> *w, const anode_table *t);

// What the walk keeps of the sixteen chains it follows at once.
struct walk_lane {
    void **nodes;
    size_t len, cap;
};
extern walk_lane walk_lanes[WALK_LANES];

// Appends node to the lane; 1 when memory is exhausted (the lane unchanged).
int walk_lane_push(walk_lane *lane, void *node);

// Notes the chains of buckets w->base .. w->base + 15, or, without room for
// the notes, sets the walk to follow them one node at a time.
template <typename Node> void walk_gather(table_walk<Node> *w)
{
    static_assert((int)MAXHASH % (int)WALK_LANES == 0, "the lanes cover the buckets evenly");
    Node *cur[WALK_LANES];
    walk_lane *lanes = w->lanes;
    int live = 0;
    for (int k = 0; k < WALK_LANES; k++) {
        cur[k] = w->bucket[w->base + k];
        lanes[k].len = 0;
        live += cur[k] != nullptr;
    }
    w->lane = 0;
    w->at = 0;
    w->one_by_one = 0;
    while (live > 0) {
        for (int k = 0; k < WALK_LANES; k++) {
            if (cur[k] == nullptr)
                continue;
            if (walk_lane_push(&lanes[k], cur[k]) != 0) {
                w->one_by_one = 1;
                w->chain = w->bucket[w->base];
                return;
            }
            // The reader looks at the node's first bytes, which may lie on
            // another cache line than its next pointer, and at its name,
            // which lies behind it.
            __builtin_prefetch(cur[k]);
            __builtin_prefetch(cur[k]->string);
            cur[k] = cur[k]->next;
            live -= cur[k] == nullptr;
        }
    }
}

// The next node of the walk, or null at its end.
template <typename Node> Node *walk_next(table_walk<Node> *w)
{
    for (;;) {
        if (w->one_by_one) {
            while (w->chain == nullptr && ++w->lane < WALK_LANES)
                w->chain = w->bucket[w->base + w->lane];
            if (w->chain != nullptr) {
                Node *p = w->chain;
                w->chain = p->next;
                return p;
            }
        } else {
            for (; w->lane < WALK_LANES; w->lane++, w->at = 0) {
                const walk_lane *lane = &w->lanes[w->lane];
                if (w->at < lane->len) {
                    if (w->at + 8 < lane->len)
                        __builtin_prefetch(lane->nodes[w->at + 8]);
                    return (Node *)lane->nodes[w->at++];
                }
            }
        }
        w->base += WALK_LANES;
        if (w->base >= w->end)
            return nullptr;
        walk_gather(w);
    }
}

// A walk of buckets [first, end) only, both multiples of WALK_LANES, with
// the notes in lanes (WALK_LANES of them, the caller's).
template <typename Node>
void walk_range(table_walk<Node> *w, Node *const *bucket, int first, int end, walk_lane *lanes)
{
    w->bucket = bucket;
    w->end = end;
    w->lanes = lanes;
    w->base = first;
    w->lane = WALK_LANES;  // nothing to hand out while the range is empty
    w->at = 0;
    w->one_by_one = 0;
    w->chain = nullptr;
    if (first < end)
        walk_gather(w);
}

template <typename Node> void walk_start(table_walk<Node> *w, Node *const *bucket)
{
    walk_range(w, bucket, 0, MAXHASH, walk_lanes);
}
