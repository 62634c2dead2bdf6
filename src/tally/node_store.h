// tally/node_store.h -- what the tally tables are built from (internal to tally/;
// the tests and the benchmarks look in too). The 64-bit name hash, the
// open-addressing index that finds a node without walking its chain, the
// pool the nodes and their names are carved from, and the lookups of the
// record path that know a name's hash already.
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

// Hash of name[0..len) together with its kind (group or not), 8 bytes a step,
// keyed by name_key.
uint64_t name_hash64(const char *name, size_t len, bool group);

// Makes room for one more node in the index, doubling it at three quarters
// load: linear probing stays short, and the index of a large month fits the
// caches better than at half load.
// 0 = room, 1 = no memory (the index is unchanged).
int index_reserve(node_index *ix);
// Stores node under hash; index_reserve must have succeeded first.
void index_insert(node_index *ix, uint64_t hash, void *node);
// Forgets every node; the slots are kept for the next use.
void index_clear(node_index *ix);

// size bytes for a large table part (pool chunk, index), zeroed when zero is
// set. Parts of 2 MiB and more are aligned to 2 MiB and offered to the
// system's huge pages: a month's tables are touched at random, and with small
// pages nearly every lookup would also miss the address translation cache.
// Freed with free().
void *table_alloc(size_t size, int zero);

// size bytes, 8-aligned, from the pool; null when memory is exhausted.
void *pool_alloc(node_pool *pool, size_t size);
// Releases everything allocated from the pool at once; the chunks are kept.
void pool_empty(node_pool *pool);

// a[0..len) equals b[0..len): eight bytes at a time, the last eight read
// overlapping, so a short name costs a few loads and no call.
inline bool same_name(const char *a, const char *b, size_t len)
{
    if (len >= 8) {
        size_t i = 0;
        for (; i + 8 < len; i += 8) {
            uint64_t x, y;
            memcpy(&x, a + i, 8);
            memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        uint64_t x, y;
        memcpy(&x, a + len - 8, 8);
        memcpy(&y, b + len - 8, 8);
        return x == y;
    }
    for (size_t i = 0; i < len; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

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
        if (n->len == len && (n->flag == NODE_GROUP) == group && same_name(n->string, name, len))
            return n;
    }
}

// Bucket of str[0..len) (hash() of hashtab.h for a terminated name).
unsigned hash_len(const char *str, size_t len);

// A new node named str[0..key) from the pool, zeroed but for its name and
// length, put at the head of its name's chain among the buckets and into ix
// under h. Null when memory is exhausted, with the table as it was.
template <typename Node>
Node *make_node(Node **bucket, node_pool *pool, node_index *ix, const char *str, size_t key,
                uint64_t h)
{
    if (index_reserve(ix) != 0)
        return nullptr;
    Node *n = (Node *)pool_alloc(pool, sizeof(Node) + key + 1);
    if (n == nullptr)
        return nullptr;
    *n = Node{};
    n->string = (char *)(n + 1);
    memcpy(n->string, str, key);
    n->string[key] = '\0';
    n->len = (uint32_t)key;
    unsigned b = hash_len(n->string, key);
    n->next = bucket[b];
    bucket[b] = n;
    index_insert(ix, h, n);
    return n;
}


// The record path (tally_record) hashes each name once with tally_hash and
// prefetches the index slots with tally_prefetch before the lookups, so their
// cache misses overlap. The hash is only valid for a name no longer than its
// kind's capacity; the _hashed functions fall back to hashing themselves when
// the name is longer or (put_rnode_hashed) is rewritten as a direct request.
uint64_t tally_hash(const char *str, size_t len, int type);
void tally_prefetch(const node_index *ix, uint64_t hash);
// Once the slot has arrived: starts loading the node it points at.
void tally_prefetch_node(const node_index *ix, uint64_t hash);
int put_unode_hashed(const char *str, size_t len, uint64_t hash, int type, uint32_t count,
                     uint64_t xfer, uint32_t *ctr, unode_table *htab);
int put_rnode_hashed(char *str, size_t len, uint64_t hash, int type, uint32_t count,
                     uint32_t *ctr, rnode_table *htab);
int put_anode_hashed(const char *str, size_t len, uint64_t hash, int type, uint32_t count,
                     uint32_t *ctr, anode_table *htab);

// A record's site, added to the day's table (counter dt_site) and the
// month's (counter t_site) as two put_hnode calls would. The month's node
// remembers the day's node of the same name until the day's table is
// emptied, so most records need one lookup instead of two. The results are
// those of the two calls: *day_failed and *month_failed are set to 1 when
// memory was exhausted.
//
// While the day's table is empty, the day's sites are kept on the month's
// nodes (day_count, day_files, day_xfer) in the order they first came, and
// the day's table is filled from them only when it is looked at: a site's
// first record of the day then costs no node and no lookup of its own.
// sync_day_sites fills the day's table; the put functions do it themselves
// before they change the day's table, and the walk of the day's table
// (walk_begin) before it reads it.
// p is the part of the name's bucket (0 with one part).
void put_site(int p, const char *str, size_t len, uint64_t hash, uint32_t file, uint64_t xfer,
              int *day_failed, int *month_failed);
void sync_day_sites();

// A record's URL, referrer ("- (Direct Request)" for count_direct_part) and
// agent counted in part p, the part of the name's bucket, into the part's
// counters; 0 = done, 1 = no memory. hash is tally_hash of the name.
int count_url_part(int p, const char *str, size_t len, uint64_t hash, uint64_t xfer);
int count_ref_part(int p, const char *str, size_t len, uint64_t hash);
int count_direct_part(int p);
int count_agent_part(int p, const char *str, size_t len, uint64_t hash);
// Empties part p's share of the day's site table, as a day's close does;
// returns the day's distinct sites that part counted and forgets them.
uint32_t close_day_part(int p);
