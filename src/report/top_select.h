// report/top_select.h -- the choice of a top table's rows, shared by the
// tables of top_tables.cpp and kind_tables.cpp.
#pragma once

#include <cstring>

#include "tally/walk.h"

// Offers p to the n slots, of which *filled hold nodes in descending order
// of count: p goes in front of the first slot whose count is less than or
// equal to its own (so of equal counts the node offered later stands
// first), the nodes behind it move one slot back, and the last drops out
// when all n are full. Nothing changes when p would come after the n-th.
template <typename Node> void offer_top(Node **slots, int n, int *filled, Node *p)
{
    // slots[0..filled) descend, so "count <= p->count" is false up to some
    // point and true from there on: find that point by halving.
    int lo = 0, hi = *filled;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (slots[mid]->count <= p->count)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo >= n)
        return;
    int last = *filled < n ? *filled : n - 1;  // the slot the tail moves into
    memmove(&slots[lo + 1], &slots[lo], sizeof *slots * (size_t)(last - lo));
    slots[lo] = p;
    if (*filled < n)
        (*filled)++;
}

// Empties the n slots and offers them the nodes of a month's table, whose
// chains start at bucket, in walking order (buckets 0..2047, each chain
// from its head); hidden nodes are left out. Returns the slots filled.
// select_top_in does the same with the walk's notes in lanes of the
// caller's (WALK_LANES of them), so that several tables can be chosen at
// once in threads of their own.
template <typename Node> int select_top_in(Node *const *bucket, Node **slots, int n, walk_lane *lanes)
{
    if (slots == nullptr || n <= 0)
        return 0;
    memset(slots, 0, sizeof *slots * (size_t)n);
    int filled = 0;
    table_walk<Node> w;
    walk_range(&w, bucket, 0, MAXHASH, lanes);
    for (Node *p; (p = walk_next(&w)) != nullptr;)
        if (p->flag != NODE_HIDDEN)
            offer_top(slots, n, &filled, p);
    return filled;
}

template <typename Node> int select_top(Node *const *bucket, Node **slots, int n)
{
    return select_top_in(bucket, slots, n, walk_lanes);
}
