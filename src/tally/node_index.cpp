// tally/node_index.cpp -- the 64-bit name hash and the open-addressing index
// of a tally table. The index holds (hash, node) pairs with linear probing in
// a power-of-two array that doubles when it is half full, so a lookup costs
// one hash of the name and, nearly always, one or two slots.
#include <cstdlib>

#include "tally/node_store.h"

int tally_fail_alloc;

static const uint64_t K1 = 0x9E3779B97F4A7C15ull;
static const uint64_t K2 = 0xC2B2AE3D27D4EB4Full;

static inline uint64_t load64(const char *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

static inline uint64_t load32(const char *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint64_t name_hash64(const char *name, size_t len, bool group)
{
    uint64_t h = (uint64_t)len * K1 ^ (group ? K2 : 0);
    const char *p = name;
    size_t left = len;
    for (; left >= 8; p += 8, left -= 8) {
        h = (h ^ load64(p)) * K2;
        h ^= h >> 31;
    }
    // The last 1..7 bytes: overlapping loads that stay inside the name; the
    // length in the seed tells apart tails the overlap would confuse.
    uint64_t w = 0;
    if (left >= 4)
        w = load32(p) | load32(p + left - 4) << 32;
    else if (left > 0)
        w = (uint64_t)(unsigned char)p[0] | (uint64_t)(unsigned char)p[left / 2] << 8 |
            (uint64_t)(unsigned char)p[left - 1] << 16;
    h = (h ^ w) * K1;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

static void place(index_slot *slots, size_t mask, uint64_t hash, void *node)
{
    size_t i = (size_t)hash & mask;
    while (slots[i].node != nullptr)
        i = (i + 1) & mask;
    slots[i].hash = hash;
    slots[i].node = node;
}

int index_reserve(node_index *ix)
{
    if ((ix->used + 1) * 4 <= ix->cap * 3)
        return 0;
    size_t cap = ix->cap ? ix->cap * 2 : 1024;
    if (tally_fail_alloc)
        return 1;
    index_slot *slots = (index_slot *)table_alloc(cap * sizeof *slots, 1);
    if (slots == nullptr)
        return 1;
    for (size_t i = 0; i < ix->cap; i++)
        if (ix->slots[i].node != nullptr)
            place(slots, cap - 1, ix->slots[i].hash, ix->slots[i].node);
    free(ix->slots);
    ix->slots = slots;
    ix->cap = cap;
    return 0;
}

void index_insert(node_index *ix, uint64_t hash, void *node)
{
    place(ix->slots, ix->cap - 1, hash, node);
    ix->used++;
}

void index_clear(node_index *ix)
{
    if (ix->used != 0)
        memset(ix->slots, 0, ix->cap * sizeof *ix->slots);
    ix->used = 0;
}
