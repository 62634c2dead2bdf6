// tally/node_store.h -- what the tally tables are built from (internal to tally/).
// The 64-bit name hash, the open-addressing index that finds a node without
// walking its chain, and the pool the nodes and their names are carved from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tally/hashtab.h"

struct index_slot {
    uint64_t hash;  // name_hash64 of the node's name and kind
    void *node;     // null for a free slot
};

struct pool_chunk {
    pool_chunk *next;
    size_t size;    // bytes of room after this header
};

// Hash of name[0..len) together with its kind (group or not), 8 bytes a step.
uint64_t name_hash64(const char *name, size_t len, bool group);

// Makes room for one more node in the index, growing it at half load.
// 0 = room, 1 = no memory (the index is unchanged).
int index_reserve(node_index *ix);
// Stores node under hash; index_reserve must have succeeded first.
void index_insert(node_index *ix, uint64_t hash, void *node);
// Forgets every node; the slots are kept for the next use.
void index_clear(node_index *ix);

// size bytes, 8-aligned, from the pool; null when memory is exhausted.
void *pool_alloc(node_pool *pool, size_t size);
// Releases everything allocated from the pool at once; the chunks are kept.
void pool_empty(node_pool *pool);

// The node of that name and kind, or null. A slot is a candidate only on an
// equal 64-bit hash; the name and kind are then compared in full, so a hash
// collision can never return the wrong node.
template <typename Node>
Node *index_find(const node_index *ix, uint64_t hash, const char *name, size_t len, bool group)
{
    if (ix->cap == 0)
        return nullptr;
    size_t mask = ix->cap - 1;
    for (size_t i = (size_t)hash & mask;; i = (i + 1) & mask) {
        const index_slot &s = ix->slots[i];
        if (s.node == nullptr)
            return nullptr;
        if (s.hash != hash)
            continue;
        Node *n = (Node *)s.node;
        if (n->len == len && (n->flag == NODE_GROUP) == group && memcmp(n->string, name, len) == 0)
            return n;
    }
}
