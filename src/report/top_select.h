// report/top_select.h -- the choice of a top table's rows, shared by the
// tables of top_tables.cpp and kind_tables.cpp.
#pragma once

#include <cstdlib>
#include <cstring>

#include "tally/counters.h"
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

// Room for one more row in t, whose slot[0..filled) are taken, while n rows
// are wanted: the slots doubled (at least 16, at most n), the new ones null.
// 0 = room, 1 = no room (no memory, or n rows there already).
template <typename Node> int top_room(top_slots<Node> *t, int filled, int n)
{
    if (filled < t->cap)
        return 0;
    if (t->cap >= n)
        return 1;
    int cap = t->cap < 8 ? 16 : t->cap * 2;
    if (cap > n)
        cap = n;
    Node **grown = (Node **)realloc(t->slot, sizeof *grown * (size_t)cap);
    if (grown == nullptr)
        return 1;
    memset(grown + t->cap, 0, sizeof *grown * (size_t)(cap - t->cap));
    t->slot = grown;
    t->cap = cap;
    return 0;
}

// Offers p to the top n rows of t, making room as they fill. Once memory
// runs short the table keeps the rows it has room for: *n falls to them.
template <typename Node> void offer_top_row(top_slots<Node> *t, int *n, int *filled, Node *p)
{
    if (top_room(t, *filled, *n) != 0 && *filled >= t->cap)
        *n = t->cap;
    if (*n > 0)
        offer_top(t->slot, *n, filled, p);
}

// Empties the slots and offers them the nodes of a month's table, whose
// chains start at bucket, in walking order (buckets 0..2047, each chain
// from its head), keeping the top n; hidden nodes are left out. Returns the
// slots filled. select_top_in does the same with the walk's notes in lanes
// of the caller's (WALK_LANES of them), so that several tables can be
// chosen at once in threads of their own.
template <typename Node>
int select_top_in(Node *const *bucket, top_slots<Node> *t, int n, walk_lane *lanes)
{
    if (n <= 0)
        return 0;
    clear_top_slots(t);
    int filled = 0;
    table_walk<Node> w;
    walk_range(&w, bucket, 0, MAXHASH, lanes);
    for (Node *p; (p = walk_next(&w)) != nullptr;)
        if (p->flag != NODE_HIDDEN)
            offer_top_row(t, &n, &filled, p);
    return filled;
}

template <typename Node> int select_top(Node *const *bucket, top_slots<Node> *t, int n)
{
    return select_top_in(bucket, t, n, walk_lanes);
}
