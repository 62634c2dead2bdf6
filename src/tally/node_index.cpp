// tally/node_index.cpp -- the 64-bit name hash and the open-addressing index
// of a tally table. The index holds (hash, node) pairs with linear probing in
// a power-of-two array that doubles at three quarters load, so a lookup costs
// one hash of the name and, nearly always, one or two slots.
//
// The hash is keyed by name_key, drawn afresh for every run: names that share
// a slot under one key are spread under another, so a log cannot be written
// whose names all fall into one run of slots and make every lookup walk them.
// Nothing the program writes depends on the key (the chains and every walk
// come from the bucket hash of hashtab.h).
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "tally/node_store.h"

#include "base/settings.h"
#include "base/text.h"

LINE_APART int tally_fail_alloc;
LINE_APART uint64_t name_key[2];

void draw_name_key()
{
    uint64_t k[2];
    if (getrandom(k, sizeof k, GRND_NONBLOCK) != (ssize_t)sizeof k) {
        // No entropy to be had (a very early boot): what differs from run
        // to run still keeps a log from knowing the key in advance.
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        k[0] = (uint64_t)t.tv_nsec * 0x9E3779B97F4A7C15ull ^ (uint64_t)t.tv_sec;
        k[1] = (uint64_t)getpid() * 0xC2B2AE3D27D4EB4Full ^ (uint64_t)(uintptr_t)&t;
    }
    set_name_key(k[0], k[1]);
}

void set_name_key(uint64_t k0, uint64_t k1)
{
    name_key[0] = k0;
    name_key[1] = k1;
}

static const uint64_t K1 = 0x9E3779B97F4A7C15ull;
static const uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
static const uint64_t K3 = 0xA0761D6478BD642Full;
static const uint64_t K4 = 0xE7037ED1A0B428DBull;

// The 128-bit product of a and b folded to 64 bits: every bit of both
// inputs reaches the result in one multiplication.
static inline uint64_t fold_mul(uint64_t a, uint64_t b)
{
    unsigned __int128 r = (unsigned __int128)a * b;
    return (uint64_t)r ^ (uint64_t)(r >> 64);
}

// Mixes the sixteen bytes (a, b) into state s. The sum a + b is added after
// the product, so a block that happens to zero one factor still changes s.
// The key enters both factors: the state s (seeded with its first word) and
// the second factor, so no block of the name can be chosen to make a factor
// zero without knowing the key.
static inline uint64_t mix16(uint64_t s, uint64_t a, uint64_t b)
{
    return fold_mul(a ^ s ^ K3, b ^ K4 ^ name_key[1]) + a + b;
}

uint64_t name_hash64(const char *name, size_t len, bool group)
{
    uint64_t s = ((uint64_t)len * K1 ^ (group ? K2 : 0)) ^ name_key[0];
    const char *p = name;
    uint64_t a = 0, b = 0;
    if (len <= 16) {
        // Loads that overlap in the middle cover every byte of a short name;
        // the length in the seed tells apart names the overlap would confuse.
        if (len >= 8) {
            a = load_u64(p);
            b = load_u64(p + len - 8);
        } else if (len >= 4) {
            a = load_u32(p);
            b = load_u32(p + len - 4);
        } else if (len > 0) {
            a = (uint64_t)(unsigned char)p[0] << 16 | (uint64_t)(unsigned char)p[len / 2] << 8 |
                (uint64_t)(unsigned char)p[len - 1];
        }
    } else {
        // Two lanes of sixteen bytes while 32 are left, so two
        // multiplications are under way at once; then the last 1..32 bytes,
        // the final sixteen read overlapping the ones before.
        size_t left = len;
        if (left > 32) {
            uint64_t s2 = s ^ K2;
            for (; left > 32; p += 32, left -= 32) {
                s = mix16(s, load_u64(p), load_u64(p + 8));
                s2 = mix16(s2, load_u64(p + 16), load_u64(p + 24));
            }
            s ^= s2 * K1;
        }
        if (left > 16) {
            s = mix16(s, load_u64(p), load_u64(p + 8));
            p += 16;
            left -= 16;
        }
        a = load_u64(p + left - 16);
        b = load_u64(p + left - 8);
    }
    return fold_mul(mix16(s, a, b) ^ K1, K2 ^ (uint64_t)len);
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
