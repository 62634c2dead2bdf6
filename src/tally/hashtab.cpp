// tally/hashtab.cpp -- the five tally tables and the put/del families.
// A node is found through the table's index (node_index.cpp) and never by
// walking a chain; the chains are kept only because they fix the walking
// order. Every node is cut from the table's pool together with its name.
#include "tally/hashtab.h"

#include "tally/counters.h"

#include <cstdlib>
#include <cstring>

#include "base/simd.h"

#ifdef STATMILL_SSE2
#include <emmintrin.h>
#endif

#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"
#include "tally/nlist.h"
#include "tally/node_store.h"

hnode_table sd_htab, sm_htab;
unode_table um_htab;
rnode_table rm_htab;
anode_table am_htab;
uint32_t ul_bogus;
LINE_APART int tally_parts = 1, tally_apart;

static const char direct_request[] = "- (Direct Request)";

// What each part keeps besides its index and pool. The parts are apart in
// memory, so that two threads counting in two parts do not share a line.
struct alignas(64) part_state {
    // Counts the emptyings of the part's day table: a month node's day_twin
    // is valid only while its day_gen equals this.
    uint32_t day_gen;
    // The month nodes of the day's sites not yet in the day's table, in the
    // order of their first record of the day.
    hnode **day_sites;
    size_t day_sites_len, day_sites_cap;
    // Where the part counts its new entries: the month's counters with one
    // part, else its own counts (own) until tally_fold.
    uint32_t *t_site, *dt_site, *t_url, *t_ref, *t_agent;
    uint32_t own[5];
};
static part_state parts[TALLY_PARTS_MAX] = {
    {1, nullptr, 0, 0, &t_site, &dt_site, &t_url, &t_ref, &t_agent, {}},
};

// With the tables split, a part's pools start with small chunks and grow:
// a part of a small table (the day's sites, the agents) would otherwise hold
// a huge page of its own, and the peak memory would grow with the parts.
static const size_t FIRST_CHUNK = 256 * 1024 - 64;

template <typename Table> static void chunks_for(Table *t, int k)
{
    for (node_pool &pool : t->pool) {
        pool.grow = k > 1;
        pool.chunk = k > 1 ? FIRST_CHUNK : 0;
    }
}

void tally_split(int k, int apart)
{
    tally_parts = k < 1 ? 1 : k > TALLY_PARTS_MAX ? TALLY_PARTS_MAX : k;
    tally_apart = apart || tally_parts > 1;
    chunks_for(&sd_htab, tally_parts);
    chunks_for(&sm_htab, tally_parts);
    chunks_for(&um_htab, tally_parts);
    chunks_for(&rm_htab, tally_parts);
    chunks_for(&am_htab, tally_parts);
    for (int p = 0; p < TALLY_PARTS_MAX; p++) {
        part_state *s = &parts[p];
        if (s->day_gen == 0)
            s->day_gen = 1;
        memset(s->own, 0, sizeof s->own);
        if (!tally_apart) {
            s->t_site = &t_site;
            s->dt_site = &dt_site;
            s->t_url = &t_url;
            s->t_ref = &t_ref;
            s->t_agent = &t_agent;
        } else {
            s->t_site = &s->own[0];
            s->dt_site = &s->own[1];
            s->t_url = &s->own[2];
            s->t_ref = &s->own[3];
            s->t_agent = &s->own[4];
        }
    }
}

void tally_fold()
{
    if (!tally_apart)
        return;
    for (int p = 0; p < tally_parts; p++) {
        part_state *s = &parts[p];
        t_site += s->own[0];
        dt_site += s->own[1];
        t_url += s->own[2];
        t_ref += s->own[3];
        t_agent += s->own[4];
        memset(s->own, 0, sizeof s->own);
    }
}

// The part of a name that is looked up without a part given: the part of
// its bucket (the name cut to cap, as the tables store it).
static int part_of_name(const char *str, size_t len, size_t cap)
{
    return tally_parts == 1 ? 0 : part_of_bucket(hash_len(str, len > cap ? cap : len));
}

static inline uint32_t char_value(char c) { return (uint32_t)(int32_t)(signed char)c; }

#ifdef STATMILL_SSE2
// Powers of 31 modulo 2^16, for the sixteen characters of a step.
static constexpr uint16_t power31(int k)
{
    uint32_t p = 1;
    for (int i = 0; i < k; i++)
        p = (p * 31u) & 0xFFFFu;
    return (uint16_t)p;
}

// The sixteen characters at c, each times its power of 31 (the first
// 31^15, the last 31^0), in eight 16-bit lanes whose sum is their part of
// the hash.
static inline __m128i weigh16(__m128i c)
{
    const __m128i first = _mm_setr_epi16(
        (short)power31(15), (short)power31(14), (short)power31(13), (short)power31(12),
        (short)power31(11), (short)power31(10), (short)power31(9), (short)power31(8));
    const __m128i second = _mm_setr_epi16(
        (short)power31(7), (short)power31(6), (short)power31(5), (short)power31(4),
        (short)power31(3), (short)power31(2), (short)power31(1), (short)power31(0));
    __m128i sign = _mm_cmpgt_epi8(_mm_setzero_si128(), c);  // chars are signed
    return _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, sign), first),
                         _mm_mullo_epi16(_mm_unpackhi_epi8(c, sign), second));
}

// Only the low 11 bits of the hash are kept, and in sums and products the
// low bits depend on the low bits alone, so 16-bit lanes give the same
// bucket. Sixteen characters a step are added to the lanes so far times
// 31^16; the last 1..15 come from the last sixteen bytes, those counted
// already masked to 0, added to the lanes times 31^(their number).
static unsigned hash_len16(const char *str, size_t len)
{
    static constexpr uint16_t step[16] = {
        power31(0), power31(1), power31(2), power31(3), power31(4), power31(5),
        power31(6), power31(7), power31(8), power31(9), power31(10), power31(11),
        power31(12), power31(13), power31(14), power31(15)};
    alignas(16) static const unsigned char keep[32] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i by16 = _mm_set1_epi16((short)power31(16));
    __m128i lanes = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= len; i += 16) {
        __m128i c = _mm_loadu_si128((const __m128i *)(const void *)(str + i));
        lanes = _mm_add_epi16(_mm_mullo_epi16(lanes, by16), weigh16(c));
    }
    size_t left = len - i;
    if (left > 0) {
        __m128i c = _mm_loadu_si128((const __m128i *)(const void *)(str + len - 16));
        c = _mm_and_si128(c, _mm_loadu_si128((const __m128i *)(const void *)(keep + left)));
        lanes = _mm_add_epi16(_mm_mullo_epi16(lanes, _mm_set1_epi16((short)step[left])),
                              weigh16(c));
    }
    lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 8));
    lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 4));
    lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 2));
    return (unsigned)_mm_cvtsi128_si32(lanes) & 0x7FF;
}
#endif

unsigned hash_len(const char *str, size_t len)
{
#ifdef STATMILL_SSE2
    if (len >= 16)
        return hash_len16(str, len);
#endif
    uint32_t h = 0;
    size_t i = 0;
    // Eight steps of h = h*31 + c at once, then four: h*31^8 + c0*31^7 + ...
    // + c7, so the chain of dependent multiplications is an eighth as long.
    // (The threaded path takes this hash of every name of every record.)
    const uint32_t p2 = 31u * 31u, p3 = p2 * 31u, p4 = p3 * 31u, p5 = p4 * 31u,
                   p6 = p5 * 31u, p7 = p6 * 31u, p8 = p7 * 31u;
    for (; i + 8 <= len; i += 8)
        h = h * p8 + char_value(str[i]) * p7 + char_value(str[i + 1]) * p6 +
            char_value(str[i + 2]) * p5 + char_value(str[i + 3]) * p4 +
            char_value(str[i + 4]) * p3 + char_value(str[i + 5]) * p2 +
            char_value(str[i + 6]) * 31u + char_value(str[i + 7]);
    for (; i + 4 <= len; i += 4)
        h = h * 923521u + char_value(str[i]) * 29791u + char_value(str[i + 1]) * 961u +
            char_value(str[i + 2]) * 31u + char_value(str[i + 3]);
    for (; i < len; i++)
        h = h * 31u + char_value(str[i]);
    return h & 0x7FF;
}

unsigned hash(const char *str) { return hash_len(str, strlen(str)); }

// The cut warning names the function that creates the node kind.
static void warn_big(const hnode *) { say_warning("[new_hnode] %s\n", say_text(msg_big_one)); }
static void warn_big(const unode *) { say_warning("[new_unode] %s\n", say_text(msg_big_one)); }
static void warn_big(const rnode *) { say_warning("[new_rnode] %s\n", say_text(msg_big_one)); }
static void warn_big(const anode *) { say_warning("[new_anode] %s\n", say_text(msg_big_one)); }

// The node of str[0..len) (cut to cap) and kind type, created when missing.
// On creation: the cut warning, head insertion into the name's bucket, the
// counter for a non-group node and the hide test. Null when memory is
// exhausted, with table and counter as they were.
// h is the index hash of the cut name, or 0 to have it computed here.
// p is the part of the name's bucket.
template <typename Node, typename Table>
static Node *get_node(Table *t, int p, const char *str, size_t len, size_t cap, int type,
                      uint32_t *ctr, nlist *hide, uint64_t h = 0)
{
    size_t key = len > cap ? cap : len;
    bool group = type == NODE_GROUP;
    if (h == 0 || len > cap)
        h = name_hash64(str, key, group);
    Node *n = index_find<Node>(&t->index[p], h, str, key, group);
    if (n != nullptr)
        return n;

    if (len > cap)
        warn_big((const Node *)nullptr);
    n = make_node<Node>(t->bucket, &t->pool[p], &t->index[p], str, key, h);
    if (n == nullptr)
        return nullptr;
    n->flag = type;

    if (!group) {
        (*ctr)++;
        if (isinlist(hide, n->string) != nullptr)
            n->flag = NODE_HIDDEN;
    }
    return n;
}

static void sync_day_part(int p);

static int add_hnode(const char *str, size_t len, int type, uint32_t count, uint32_t file,
                     double xfer, uint32_t *ctr, hnode_table *htab)
{
    int p = part_of_name(str, len, HNODE_CAP);
    if (htab == &sd_htab && parts[p].day_sites_len != 0)
        sync_day_part(p);
    hnode *n = get_node<hnode>(htab, p, str, len, HNODE_CAP, type, ctr, hidden_sites);
    if (n == nullptr)
        return 1;
    n->count += count;
    n->files += file;
    n->xfer += xfer;
    return 0;
}

static int add_unode(int p, const char *str, size_t len, int type, uint32_t count, double xfer,
                     uint32_t *ctr, unode_table *htab, uint64_t h = 0)
{
    if (len > 0 && str[0] == '-')
        return 0;
    unode *n = get_node<unode>(htab, p, str, len, UNODE_CAP, type, ctr, hidden_urls, h);
    if (n == nullptr)
        return 1;
    n->count += count;
    n->xfer += xfer;
    return 0;
}

int put_hnode(const char *str, int type, uint32_t count, uint32_t file, uint64_t xfer,
              uint32_t *ctr, hnode_table *htab)
{
    return add_hnode(str, strlen(str), type, count, file, (double)xfer, ctr, htab);
}

int put_hnode_xfer(const char *str, int type, uint32_t count, uint32_t file, double xfer,
                   uint32_t *ctr, hnode_table *htab)
{
    return add_hnode(str, strlen(str), type, count, file, xfer, ctr, htab);
}

int put_unode(const char *str, int type, uint32_t count, uint64_t xfer, uint32_t *ctr,
              unode_table *htab)
{
    size_t len = strlen(str);
    return add_unode(part_of_name(str, len, UNODE_CAP), str, len, type, count, (double)xfer, ctr,
                     htab);
}

int put_unode_xfer(const char *str, int type, uint32_t count, double xfer, uint32_t *ctr,
                   unode_table *htab)
{
    size_t len = strlen(str);
    return add_unode(part_of_name(str, len, UNODE_CAP), str, len, type, count, xfer, ctr, htab);
}

// Most records of a site are direct requests: the hash of their referrer's
// name is taken once.
LINE_APART static const uint64_t direct_hash =
    name_hash64(direct_request, sizeof direct_request - 1, false);

static int add_rnode(int p, const char *str, size_t len, uint64_t h, int type, uint32_t count,
                     uint32_t *ctr, rnode_table *htab)
{
    rnode *n = get_node<rnode>(htab, p, str, len, RNODE_CAP, type, ctr, hidden_refs, h);
    if (n == nullptr)
        return 1;
    n->count += count;
    return 0;
}

int put_rnode_hashed(char *str, size_t len, uint64_t h, int type, uint32_t count,
                     uint32_t *ctr, rnode_table *htab)
{
    if (len > 0 && str[0] == '-') {
        memcpy(str, direct_request, sizeof direct_request);
        len = sizeof direct_request - 1;
        h = type == NODE_GROUP ? 0 : direct_hash;
    }
    return add_rnode(part_of_name(str, len, RNODE_CAP), str, len, h, type, count, ctr, htab);
}

int put_rnode(char *str, int type, uint32_t count, uint32_t *ctr, rnode_table *htab)
{
    return put_rnode_hashed(str, strlen(str), 0, type, count, ctr, htab);
}

static int add_anode(int p, const char *str, size_t len, uint64_t h, int type, uint32_t count,
                     uint32_t *ctr, anode_table *htab)
{
    if (len > 0 && str[0] == '-')
        return 0;
    anode *n = get_node<anode>(htab, p, str, len, ANODE_CAP, type, ctr, hidden_agents, h);
    if (n == nullptr)
        return 1;
    n->count += count;
    return 0;
}

int put_anode_hashed(const char *str, size_t len, uint64_t h, int type, uint32_t count,
                     uint32_t *ctr, anode_table *htab)
{
    return add_anode(part_of_name(str, len, ANODE_CAP), str, len, h, type, count, ctr, htab);
}

int put_anode(const char *str, int type, uint32_t count, uint32_t *ctr, anode_table *htab)
{
    return put_anode_hashed(str, strlen(str), 0, type, count, ctr, htab);
}

// One step for the whole table: the heads, the indexes and the pools.
template <typename Table> static void del_list(Table *t)
{
    memset(t->bucket, 0, sizeof t->bucket);
    for (int p = 0; p < TALLY_PARTS_MAX; p++) {
        index_clear(&t->index[p]);
        pool_empty(&t->pool[p]);
    }
}

void del_hlist(hnode_table *htab)
{
    if (htab == &sd_htab) {
        for (int p = 0; p < TALLY_PARTS_MAX; p++) {
            parts[p].day_gen++;
            parts[p].day_sites_len = 0;
        }
    }
    del_list(htab);
}

// The first bucket of part p (of tally_parts): the buckets b with
// part_of_bucket(b) == p are [first_bucket(p), first_bucket(p + 1)).
static unsigned first_bucket(int p)
{
    return (unsigned)((p * MAXHASH + tally_parts - 1) / tally_parts);
}

uint32_t close_day_part(int p)
{
    part_state *s = &parts[p];
    unsigned lo = first_bucket(p), hi = first_bucket(p + 1);
    memset(&sd_htab.bucket[lo], 0, (hi - lo) * sizeof sd_htab.bucket[0]);
    index_clear(&sd_htab.index[p]);
    pool_empty(&sd_htab.pool[p]);
    s->day_gen++;
    s->day_sites_len = 0;
    uint32_t sites = *s->dt_site;
    *s->dt_site = 0;
    return sites;
}
void del_ulist(unode_table *htab) { del_list(htab); }
void del_rlist(rnode_table *htab) { del_list(htab); }
void del_alist(anode_table *htab) { del_list(htab); }

template <typename Node> static void rev_list(Node **bucket)
{
    for (int b = 0; b < MAXHASH; b++) {
        Node *prev = nullptr;
        for (Node *n = bucket[b]; n != nullptr;) {
            Node *next = n->next;
            n->next = prev;
            prev = n;
            n = next;
        }
        bucket[b] = prev;
    }
}

void rev_hlist(hnode_table *htab) { rev_list(htab->bucket); }
void rev_ulist(unode_table *htab) { rev_list(htab->bucket); }
void rev_rlist(rnode_table *htab) { rev_list(htab->bucket); }
void rev_alist(anode_table *htab) { rev_list(htab->bucket); }

uint64_t tally_hash(const char *str, size_t len, int type)
{
    return name_hash64(str, len, type == NODE_GROUP);
}

void tally_prefetch(const node_index *ix, uint64_t hash)
{
    if (ix->cap != 0)
        __builtin_prefetch(&ix->slots[(size_t)hash & (ix->cap - 1)]);
}

void tally_prefetch_node(const node_index *ix, uint64_t hash)
{
    if (ix->cap == 0)
        return;
    // The node is in the first slot holding the hash, at or after the home
    // slot; a free slot first means the name is new.
    size_t mask = ix->cap - 1;
    for (size_t i = (size_t)hash & mask, probes = 0; probes < 8; i = (i + 1) & mask, probes++) {
        const index_slot &s = ix->slots[i];
        if (s.node == nullptr)
            return;
        if (s.hash == hash) {
            __builtin_prefetch(s.node);
            return;
        }
    }
}

int put_unode_hashed(const char *str, size_t len, uint64_t hash, int type, uint32_t count,
                     uint64_t xfer, uint32_t *ctr, unode_table *htab)
{
    return add_unode(part_of_name(str, len, UNODE_CAP), str, len, type, count, (double)xfer, ctr,
                     htab, hash);
}

int count_url_part(int p, const char *str, size_t len, uint64_t hash, uint64_t xfer)
{
    return add_unode(p, str, len, NODE_NORMAL, 1, (double)xfer, parts[p].t_url, &um_htab, hash);
}

int count_ref_part(int p, const char *str, size_t len, uint64_t hash)
{
    return add_rnode(p, str, len, hash, NODE_NORMAL, 1, parts[p].t_ref, &rm_htab);
}

int count_direct_part(int p)
{
    return add_rnode(p, direct_request, sizeof direct_request - 1, direct_hash, NODE_NORMAL, 1,
                     parts[p].t_ref, &rm_htab);
}

int count_agent_part(int p, const char *str, size_t len, uint64_t hash)
{
    return add_anode(p, str, len, hash, NODE_NORMAL, 1, parts[p].t_agent, &am_htab);
}

static int remember_day_site(part_state *s, hnode *month)
{
    if (s->day_sites_len == s->day_sites_cap) {
        size_t cap = s->day_sites_cap ? s->day_sites_cap * 2 : 4096;
        hnode **grown = tally_fail_alloc ? nullptr
                                         : (hnode **)realloc(s->day_sites, cap * sizeof *grown);
        if (grown == nullptr)
            return 1;
        s->day_sites = grown;
        s->day_sites_cap = cap;
    }
    s->day_sites[s->day_sites_len++] = month;
    return 0;
}

static void sync_day_part(int p)
{
    part_state *s = &parts[p];
    size_t n = s->day_sites_len;
    s->day_sites_len = 0;  // the day's table is no longer empty: the lookups below are ordinary
    for (size_t i = 0; i < n; i++) {
        hnode *m = s->day_sites[i];
        hnode *d = get_node<hnode>(&sd_htab, p, m->string, m->len, HNODE_CAP, NODE_NORMAL,
                                   &ul_bogus, hidden_sites);  // dt_site counted them already
        if (d == nullptr) {
            // Counted again when a later record finds room for it, as a
            // day node that could not be made is counted once it is.
            say_warning("%s %s\n", say_text(msg_nomem_dh), m->string);
            m->day_gen = 0;
            (*s->dt_site)--;
            continue;
        }
        d->count += m->day_count;
        d->files += m->day_files;
        d->xfer += m->day_xfer;
        m->day_twin = d;
    }
}

void sync_day_sites()
{
    for (int p = 0; p < tally_parts; p++)
        sync_day_part(p);
}

void put_site(int p, const char *str, size_t len, uint64_t hash, uint32_t file, uint64_t xfer,
              int *day_failed, int *month_failed)
{
    part_state *s = &parts[p];
    hnode *month = get_node<hnode>(&sm_htab, p, str, len, HNODE_CAP, NODE_NORMAL, s->t_site,
                                   hidden_sites, hash);
    double bytes = (double)xfer;
    if (month != nullptr && sd_htab.index[p].used == 0) {
        int known = month->day_gen == s->day_gen;
        if (known || remember_day_site(s, month) == 0) {
            if (!known) {
                month->day_gen = s->day_gen;
                month->day_count = month->day_files = 0;
                month->day_xfer = 0;
                (*s->dt_site)++;
            }
            month->day_count++;
            month->day_files += file;
            month->day_xfer += bytes;
            month->count++;
            month->files += file;
            month->xfer += bytes;
            *day_failed = *month_failed = 0;
            return;
        }
    }
    if (s->day_sites_len != 0)
        sync_day_part(p);
    hnode *day;
    if (month != nullptr && month->day_gen == s->day_gen) {
        day = month->day_twin;
    } else {
        day = get_node<hnode>(&sd_htab, p, str, len, HNODE_CAP, NODE_NORMAL, s->dt_site,
                              hidden_sites, hash);
        if (month != nullptr && day != nullptr) {
            month->day_twin = day;
            month->day_gen = s->day_gen;
        }
    }
    *day_failed = day == nullptr;
    *month_failed = month == nullptr;
    if (day != nullptr) {
        day->count++;
        day->files += file;
        day->xfer += bytes;
    }
    if (month != nullptr) {
        month->count++;
        month->files += file;
        month->xfer += bytes;
    }
}
