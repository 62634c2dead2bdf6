// tally/parts.cpp -- the part threads of the tally tables (see parts.h).
//
// The main thread posts blocks in log order and lists, in each, the records
// to count and the day closes between them (items); it hands the items on
// in runs (ready). Each part goes through every block's items and counts
// the names of its part, and says how far it got (progress: the block's
// number times PROGRESS_BLOCK plus the items done). A day's close is an
// item of every part, so each part closes the day between the same two
// records as one thread would; the distinct sites of the day are summed
// when the main thread next waits for the parts (tally_sync).
#include "tally/parts.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "base/prefetch.h"
#include "base/settings.h"
#include "base/wait.h"
#include "lang/lang.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/node_store.h"
#include "tally/record_tally.h"

enum {
    BLOCK_RING = 64,        // blocks posted and not yet counted, at most
    HAND_ON = 64,           // records handed on (and items reported done) at a time
    NAMES_AHEAD = 16,       // the names of the record this many items ahead are loaded
    SLOT_AHEAD = 8,         // the index slots of its names this many items ahead
    NODE_AHEAD = 4,         // and the nodes of its names this many ahead
    PROGRESS_BLOCK = 1 << 16,
};

// An item: a record's number in its block (the low 16 bits) and the steps
// of it the part counts (STEP_ bits, shifted by 16); or a day's close (its
// index in the low bits).
static const uint32_t CLOSE_ITEM = 0x80000000u;
enum {
    STEP_SITE = 1, STEP_URL = 2, STEP_REF = 4, STEP_AGENT = 8,
    STEP_GROUP = 16,  // STEP_GROUP << g for the group of kind g
    STEP_NAMES = STEP_SITE | STEP_URL | STEP_REF | STEP_AGENT,
};
static const uint64_t READY_DONE = (uint64_t)1 << 40;  // in ready: no more items come

struct alignas(64) part_thread {
    alignas(64) std::atomic<uint64_t> progress;
    wait_point progressed;  // the main thread waits here for this part
    pthread_t thread;
    int part;
    int point_ready;
};

static part_thread parts_at_work[TALLY_PARTS_MAX];
static tally_block *blocks[BLOCK_RING];
alignas(64) static std::atomic<uint64_t> posted;  // blocks begun
alignas(64) static std::atomic<int> stopping;
static wait_point for_items;  // the parts wait here for blocks and items
static tally_block *cur_block;  // the main thread's block, null between blocks
int tally_threads;

// The days closed since the last tally_sync: the day's sites counted before
// the parts (restored from the state file) and those each part counted.
static uint32_t close_base[31];
static uint32_t close_sites[TALLY_PARTS_MAX][31];
static int close_pending[31];

static const char direct_request[] = "- (Direct Request)";

static uint8_t part_of_name(const char *name, size_t len)
{
    return (uint8_t)part_of_bucket(hash_len(name, len));
}

void tally_names_of(const log_struct *rec, const log_lengths *len, tally_names *n)
{
    *n = tally_names{};
    memset(n->group_part, NO_GROUP, sizeof n->group_part);
    n->host = rec->hostname;
    n->url = rec->url;
    n->refer = rec->refer;
    n->agent = rec->agent;
    n->host_len = (uint32_t)len->hostname;
    n->url_len = (uint32_t)len->url;
    n->refer_len = (uint32_t)len->refer;
    n->agent_len = (uint32_t)len->agent;
    n->xfer = rec->xfer_size;
    n->is_file = rec->resp_code == 200;
    n->want_url = rec->resp_code == 200 || rec->resp_code == 304;
    n->want_ref = ntop_refs != 0 && rec->refer[0] != '\0';
    n->want_agent = ntop_agents != 0 && rec->agent[0] != '\0';
    n->direct = n->want_ref && rec->refer[0] == '-';
    // The names from a record fit their tables (a host of at most 63
    // characters, a URL of 127, a cleaned referrer of 255, an agent of 63),
    // so they are never cut on the way in.
    n->h_host = tally_hash(n->host, n->host_len, NODE_NORMAL);
    n->part_host = part_of_name(n->host, n->host_len);
    if (n->want_url) {
        n->h_url = tally_hash(n->url, n->url_len, NODE_NORMAL);
        n->part_url = part_of_name(n->url, n->url_len);
    }
    if (n->direct) {
        n->part_ref = part_of_name(direct_request, sizeof direct_request - 1);
    } else if (n->want_ref) {
        n->h_ref = tally_hash(n->refer, n->refer_len, NODE_NORMAL);
        n->part_ref = part_of_name(n->refer, n->refer_len);
    }
    if (n->want_agent) {
        n->h_agent = tally_hash(n->agent, n->agent_len, NODE_NORMAL);
        n->part_agent = part_of_name(n->agent, n->agent_len);
    }
}

// The steps of the record that part p counts (every step for p < 0).
static unsigned steps_of(const tally_names *n, int p)
{
    unsigned steps = 0;
    if (p < 0 || n->part_host == p)
        steps |= STEP_SITE;
    if (n->want_url && (p < 0 || n->part_url == p))
        steps |= STEP_URL;
    if (n->want_ref && (p < 0 || n->part_ref == p))
        steps |= STEP_REF;
    if (n->want_agent && (p < 0 || n->part_agent == p))
        steps |= STEP_AGENT;
    for (int g = GROUP_URL; g <= GROUP_AGENT; g++)
        if (n->group_part[g] != NO_GROUP && (p < 0 || n->group_part[g] == p))
            steps |= (unsigned)STEP_GROUP << g;
    return steps;
}

// Counts the steps of the record, in the order tally_record and the group
// entries count them, each name in its own part, saying what fails under key.
static void count_steps(const tally_names *n, uint64_t key, unsigned steps)
{
    if (steps & STEP_SITE) {
        say_key = key + SAY_STEP_SITE;
        int day_failed, month_failed;
        put_site(n->part_host, n->host, n->host_len, n->h_host, n->is_file, n->xfer, &day_failed,
                 &month_failed);
        if (day_failed)
            say_warning("%s %s\n", say_text(msg_nomem_dh), n->host);
        if (month_failed)
            say_warning("%s %s\n", say_text(msg_nomem_mh), n->host);
    }
    if (steps & STEP_URL) {
        say_key = key + SAY_STEP_URL;
        if (count_url_part(n->part_url, n->url, n->url_len, n->h_url, n->xfer))
            say_warning("%s %s\n", say_text(msg_nomem_u), n->url);
    }
    if (steps & STEP_REF) {
        say_key = key + SAY_STEP_REF;
        if (n->direct ? count_direct_part(n->part_ref)
                      : count_ref_part(n->part_ref, n->refer, n->refer_len, n->h_ref))
            say_warning("%s %s\n", say_text(msg_nomem_r), n->direct ? direct_request : n->refer);
    }
    if (steps & STEP_AGENT) {
        say_key = key + SAY_STEP_AGENT;
        if (count_agent_part(n->part_agent, n->agent, n->agent_len, n->h_agent))
            say_warning("%s %s\n", say_text(msg_nomem_a), n->agent);
    }
    for (int g = GROUP_URL; g <= GROUP_AGENT; g++) {
        if (steps & ((unsigned)STEP_GROUP << g)) {
            say_key = key + SAY_STEP_GROUPS + (uint64_t)g;
            tally_group(g, n->group[g], n->xfer, n->is_file);
        }
    }
}

// ---------------------------------------------------------------- the part threads

static const tally_names *names_of(const tally_block *b, int i)
{
    return (const tally_names *)(b->names + (size_t)i * b->stride);
}

// The index slot (far) or the node and the name (near) of one name.
static void load_name(const node_index *ix, uint64_t hash, const char *name, int near)
{
    if (near) {
        tally_prefetch_node(ix, hash);
        __builtin_prefetch(name);
    } else {
        tally_prefetch(ix, hash);
    }
}

// The same for the steps' names in part p, loaded ahead of their turn (the
// agents of a month are few, and a direct request's referrer always counted).
static void load_ahead(int p, const tally_names *n, unsigned steps, int near)
{
    if (steps & STEP_SITE)
        load_name(&sm_htab.index[p], n->h_host, n->host, near);
    if (steps & STEP_URL)
        load_name(&um_htab.index[p], n->h_url, n->url, near);
    if ((steps & STEP_REF) && !n->direct)
        load_name(&rm_htab.index[p], n->h_ref, n->refer, near);
}

static const tally_names *item_names(const tally_block *b, uint32_t item)
{
    return names_of(b, (int)(item & 0xFFFF));
}

// Every cache line of a record's names: they were written on another
// processor, and the hashes and the names' addresses the part reads first
// lie beyond the first line.
static void load_names(const tally_names *n) { load_span(n, sizeof *n); }

static void report(part_thread *t, uint64_t progress)
{
    t->progress.store(progress, std::memory_order_release);
    wait_wake(&t->progressed);
}

// Counts items [from, to) of part p's list of the block.
static void count_items(part_thread *t, const tally_block *b, int from, int to)
{
    int p = t->part;
    const uint32_t *items = b->items + (size_t)p * (size_t)b->items_cap;
    uint64_t base = b->number * PROGRESS_BLOCK;
    for (int k = from; k < to; k++) {
        if (k + NAMES_AHEAD < to && !(items[k + NAMES_AHEAD] & CLOSE_ITEM))
            load_names(item_names(b, items[k + NAMES_AHEAD]));
        if (k + SLOT_AHEAD < to && !(items[k + SLOT_AHEAD] & CLOSE_ITEM))
            load_ahead(p, item_names(b, items[k + SLOT_AHEAD]), items[k + SLOT_AHEAD] >> 16, 0);
        if (k + NODE_AHEAD < to && !(items[k + NODE_AHEAD] & CLOSE_ITEM))
            load_ahead(p, item_names(b, items[k + NODE_AHEAD]), items[k + NODE_AHEAD] >> 16, 1);
        uint32_t item = items[k];
        if (item & CLOSE_ITEM) {
            uint32_t sites = close_day_part(p);
            unsigned d = item & 0xFFFF;
            if (d < 31)
                close_sites[p][d] = sites;
        } else {
            uint64_t key = b->first_key + (uint64_t)(item & 0xFFFF) * SAY_STEPS;
            count_steps(item_names(b, item), key, item >> 16);
        }
        if (((k + 1) & (HAND_ON - 1)) == 0)
            report(t, base + (uint64_t)(k + 1));
    }
}

static void *part_main(void *arg)
{
    part_thread *t = (part_thread *)arg;
    pthread_setname_np(pthread_self(), "statmill-count");
    for (uint64_t number = 0;; number++) {
        if (wait_until(&for_items, &posted, number + 1, &stopping) <= number &&
            posted.load(std::memory_order_acquire) <= number)
            break;  // told to stop, with every block counted
        tally_block *b = blocks[number % BLOCK_RING];
        say_into = &b->sinks[t->part];
        int k = 0;
        for (;;) {
            uint64_t ready = b->ready[t->part].load(std::memory_order_acquire);
            int to = (int)(ready & (READY_DONE - 1));
            if (k < to) {
                count_items(t, b, k, to);
                k = to;
                continue;
            }
            if (ready & READY_DONE)
                break;
            report(t, number * PROGRESS_BLOCK + (uint64_t)k);
            wait_until(&for_items, &b->ready[t->part], (uint64_t)k + 1);
        }
        say_into = nullptr;
        report(t, (number + 1) * PROGRESS_BLOCK);
    }
    return nullptr;
}

int tally_threads_start(int k)
{
    if (k < 1 || k > TALLY_PARTS_MAX || tally_parts != k || !tally_apart)
        return 1;
    static int points_ready;
    if (!points_ready) {
        if (wait_point_init(&for_items) != 0)
            return 1;
        points_ready = 1;
    }
    stopping.store(0);
    posted.store(0);
    cur_block = nullptr;
    memset(close_pending, 0, sizeof close_pending);
    for (int p = 0; p < k; p++) {
        part_thread *t = &parts_at_work[p];
        t->part = p;
        t->progress.store(0);
        if (!t->point_ready) {
            if (wait_point_init(&t->progressed) != 0)
                break;
            t->point_ready = 1;
        }
        if (pthread_create(&t->thread, nullptr, part_main, t) != 0)
            break;
        tally_threads++;
    }
    if (tally_threads == k)
        return 0;
    tally_threads_stop();
    return 1;
}

void tally_threads_stop()
{
    if (tally_threads == 0)
        return;
    if (cur_block != nullptr)
        tally_block_end();
    stopping.store(1, std::memory_order_release);
    wait_wake(&for_items);
    for (int p = 0; p < tally_threads; p++)
        pthread_join(parts_at_work[p].thread, nullptr);
    tally_threads = 0;
}

// ---------------------------------------------------------------- the main thread's side

static uint64_t slowest_progress()
{
    uint64_t least = UINT64_MAX;
    for (int p = 0; p < tally_threads; p++) {
        uint64_t v = parts_at_work[p].progress.load(std::memory_order_acquire);
        if (v < least)
            least = v;
    }
    return least;
}

// Waits until every part's progress is at least want.
static void wait_for_parts(uint64_t want)
{
    for (int p = 0; p < tally_threads; p++)
        wait_until(&parts_at_work[p].progressed, &parts_at_work[p].progress, want);
}

void tally_block_begin(tally_block *b)
{
    uint64_t number = posted.load(std::memory_order_relaxed);
    if (number >= BLOCK_RING)  // its ring slot is free once its old block is counted
        wait_for_parts((number - BLOCK_RING + 1) * PROGRESS_BLOCK);
    b->number = number;
    for (int p = 0; p < TALLY_PARTS_MAX; p++) {
        b->items_n[p] = 0;
        b->ready[p].store(0, std::memory_order_relaxed);
    }
    blocks[number % BLOCK_RING] = b;
    cur_block = b;
    posted.store(number + 1, std::memory_order_release);
    wait_wake(&for_items);
}

static int counted_since_publish;

void tally_publish()
{
    tally_block *b = cur_block;
    counted_since_publish = 0;
    if (b == nullptr)
        return;
    int moved = 0;
    for (int p = 0; p < tally_threads; p++) {
        if (b->ready[p].load(std::memory_order_relaxed) != (uint64_t)b->items_n[p]) {
            b->ready[p].store((uint64_t)b->items_n[p], std::memory_order_release);
            moved = 1;
        }
    }
    if (moved)
        wait_wake(&for_items);
}

static void add_item(tally_block *b, int p, uint32_t item)
{
    b->items[(size_t)p * (size_t)b->items_cap + (size_t)b->items_n[p]++] = item;
}

void tally_block_count(int i)
{
    tally_block *b = cur_block;
    const tally_names *n = names_of(b, i);
    unsigned steps[TALLY_PARTS_MAX] = {};
    steps[n->part_host] |= STEP_SITE;
    if (n->want_url)
        steps[n->part_url] |= STEP_URL;
    if (n->want_ref)
        steps[n->part_ref] |= STEP_REF;
    if (n->want_agent)
        steps[n->part_agent] |= STEP_AGENT;
    for (int g = GROUP_URL; g <= GROUP_AGENT; g++)
        if (n->group_part[g] != NO_GROUP)
            steps[n->group_part[g]] |= (unsigned)STEP_GROUP << g;
    for (int p = 0; p < tally_threads; p++)
        if (steps[p] != 0)
            add_item(b, p, (uint32_t)i | (uint32_t)steps[p] << 16);
    if (++counted_since_publish == HAND_ON)
        tally_publish();
}

void tally_block_end()
{
    tally_block *b = cur_block;
    for (int p = 0; p < tally_threads; p++)
        b->ready[p].store((uint64_t)b->items_n[p] | READY_DONE, std::memory_order_release);
    wait_wake(&for_items);
    cur_block = nullptr;
    counted_since_publish = 0;
}

int tally_block_counted(const tally_block *b)
{
    return slowest_progress() >= (b->number + 1) * PROGRESS_BLOCK;
}

void tally_block_wait(const tally_block *b) { wait_for_parts((b->number + 1) * PROGRESS_BLOCK); }

void tally_send(const tally_names *n, uint64_t key)
{
    count_steps(n, key, steps_of(n, -1) & STEP_NAMES);
}

void tally_send_groups(const tally_names *n, uint64_t key)
{
    count_steps(n, key, steps_of(n, -1) & ~(unsigned)STEP_NAMES);
}

void tally_record_apart(log_struct *rec, log_lengths *len)
{
    tally_names n;
    tally_names_of(rec, len, &n);
    count_steps(&n, say_key, steps_of(&n, -1) & STEP_NAMES);
    if (n.direct) {  // as tally_record leaves it
        memcpy(rec->refer, direct_request, sizeof direct_request);
        len->refer = sizeof direct_request - 1;
    }
}

void tally_close_day(int day)
{
    int d = day >= 1 && day <= 31 ? day - 1 : 31;
    if (!tally_apart) {
        if (d < 31)
            tm_site[d] = dt_site;
        dt_site = 0;
        del_hlist(&sd_htab);
        return;
    }
    int in_block = tally_threads != 0 && cur_block != nullptr;
    if (!in_block)
        tally_sync();  // no part at work: each part's share is closed here, below
    if (d < 31) {
        close_base[d] = dt_site;
        close_pending[d] = 1;
    }
    dt_site = 0;
    if (in_block) {
        for (int p = 0; p < tally_threads; p++)
            add_item(cur_block, p, CLOSE_ITEM | (uint32_t)d);
        return;
    }
    for (int p = 0; p < tally_parts; p++) {
        uint32_t sites = close_day_part(p);
        if (d < 31)
            close_sites[p][d] = sites;
    }
}

void tally_sync()
{
    if (tally_threads != 0) {
        tally_publish();
        for (int p = 0; p < tally_threads; p++) {
            uint64_t want =
                cur_block != nullptr
                    ? cur_block->number * PROGRESS_BLOCK + (uint64_t)cur_block->items_n[p]
                    : posted.load(std::memory_order_relaxed) * PROGRESS_BLOCK;
            wait_until(&parts_at_work[p].progressed, &parts_at_work[p].progress, want);
        }
    }
    if (!tally_apart)
        return;
    for (int d = 0; d < 31; d++) {
        if (!close_pending[d])
            continue;
        uint32_t sites = close_base[d];
        for (int p = 0; p < tally_parts; p++)
            sites += close_sites[p][d];
        tm_site[d] = sites;
        close_pending[d] = 0;
    }
    tally_fold();
}
