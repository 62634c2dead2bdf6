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

#include "base/settings.h"
#include "base/wait.h"
#include "lang/lang.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/node_store.h"
#include "tally/record_tally.h"

enum {
    BLOCK_RING = 64,        // blocks posted and not yet counted, at most
    HAND_ON = 64,           // items handed on (and reported done) at a time
    SLOT_AHEAD = 8,         // the index slots of the names this many items ahead are loaded
    NODE_AHEAD = 4,         // and the nodes of the names this many ahead
    CLOSE_ITEM = 0x8000,    // an item that closes the day (its index in the low bits)
    PROGRESS_BLOCK = 1 << 16,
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

// p < 0: any part, the name's own.
static int mine(int p, int q) { return p < 0 || p == q; }

// Counts the record's names that part p holds (every name for p < 0), in
// the order tally_record counts them, saying what fails under key.
static void count_names(int p, const tally_names *n, uint64_t key)
{
    if (mine(p, n->part_host)) {
        say_key = key + SAY_STEP_SITE;
        int day_failed, month_failed;
        put_site(n->part_host, n->host, n->host_len, n->h_host, n->is_file, n->xfer, &day_failed,
                 &month_failed);
        if (day_failed)
            say_warning("%s %s\n", say_text(msg_nomem_dh), n->host);
        if (month_failed)
            say_warning("%s %s\n", say_text(msg_nomem_mh), n->host);
    }
    if (n->want_url && mine(p, n->part_url)) {
        say_key = key + SAY_STEP_URL;
        if (count_url_part(n->part_url, n->url, n->url_len, n->h_url, n->xfer))
            say_warning("%s %s\n", say_text(msg_nomem_u), n->url);
    }
    if (n->want_ref && mine(p, n->part_ref)) {
        say_key = key + SAY_STEP_REF;
        if (n->direct ? count_direct_part(n->part_ref)
                      : count_ref_part(n->part_ref, n->refer, n->refer_len, n->h_ref))
            say_warning("%s %s\n", say_text(msg_nomem_r), n->direct ? direct_request : n->refer);
    }
    if (n->want_agent && mine(p, n->part_agent)) {
        say_key = key + SAY_STEP_AGENT;
        if (count_agent_part(n->part_agent, n->agent, n->agent_len, n->h_agent))
            say_warning("%s %s\n", say_text(msg_nomem_a), n->agent);
    }
}

static void count_groups(int p, const tally_names *n, uint64_t key)
{
    for (int g = GROUP_URL; g <= GROUP_AGENT; g++) {
        if (n->group[g] != nullptr && mine(p, n->group_part[g])) {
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

// The index slots (far) or the nodes and names (near) of the record's
// names in part p, loaded ahead of their turn.
static void load_ahead(int p, const tally_names *n, int near)
{
    if (n->part_host == p) {
        if (near) {
            tally_prefetch_node(&sm_htab.index[p], n->h_host);
            __builtin_prefetch(n->host);
        } else {
            tally_prefetch(&sm_htab.index[p], n->h_host);
        }
    }
    if (n->want_url && n->part_url == p) {
        if (near) {
            tally_prefetch_node(&um_htab.index[p], n->h_url);
            __builtin_prefetch(n->url);
        } else {
            tally_prefetch(&um_htab.index[p], n->h_url);
        }
    }
    if (n->want_ref && !n->direct && n->part_ref == p) {
        if (near) {
            tally_prefetch_node(&rm_htab.index[p], n->h_ref);
            __builtin_prefetch(n->refer);
        } else {
            tally_prefetch(&rm_htab.index[p], n->h_ref);
        }
    }
}

static void report(part_thread *t, uint64_t progress)
{
    t->progress.store(progress, std::memory_order_release);
    wait_wake(&t->progressed);
}

// Counts items [from, to) of the block in part p.
static void count_items(part_thread *t, const tally_block *b, int from, int to)
{
    int p = t->part;
    uint64_t base = b->number * PROGRESS_BLOCK;
    for (int k = from; k < to; k++) {
        if (k + SLOT_AHEAD < to && !(b->items[k + SLOT_AHEAD] & CLOSE_ITEM))
            load_ahead(p, names_of(b, b->items[k + SLOT_AHEAD]), 0);
        if (k + NODE_AHEAD < to && !(b->items[k + NODE_AHEAD] & CLOSE_ITEM))
            load_ahead(p, names_of(b, b->items[k + NODE_AHEAD]), 1);
        unsigned item = b->items[k];
        if (item & CLOSE_ITEM) {
            uint32_t sites = close_day_part(p);
            unsigned d = item & ~(unsigned)CLOSE_ITEM;
            if (d < 31)
                close_sites[p][d] = sites;
        } else {
            const tally_names *n = names_of(b, (int)item);
            uint64_t key = b->first_key + (uint64_t)item * SAY_STEPS;
            count_names(p, n, key);
            count_groups(p, n, key);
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
            uint64_t ready = b->ready.load(std::memory_order_acquire);
            int to = (int)(ready & (READY_DONE - 1));
            if (k < to) {
                count_items(t, b, k, to);
                k = to;
                continue;
            }
            if (ready & READY_DONE)
                break;
            report(t, number * PROGRESS_BLOCK + (uint64_t)k);
            wait_until(&for_items, &b->ready, (uint64_t)k + 1);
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
    b->items_n = 0;
    b->ready.store(0, std::memory_order_relaxed);
    blocks[number % BLOCK_RING] = b;
    cur_block = b;
    posted.store(number + 1, std::memory_order_release);
    wait_wake(&for_items);
}

void tally_publish()
{
    tally_block *b = cur_block;
    if (b == nullptr || b->ready.load(std::memory_order_relaxed) == (uint64_t)b->items_n)
        return;
    b->ready.store((uint64_t)b->items_n, std::memory_order_release);
    wait_wake(&for_items);
}

void tally_block_count(int i)
{
    tally_block *b = cur_block;
    b->items[b->items_n++] = (uint16_t)i;
    if ((b->items_n & (HAND_ON - 1)) == 0)
        tally_publish();
}

void tally_block_end()
{
    tally_block *b = cur_block;
    b->ready.store((uint64_t)b->items_n | READY_DONE, std::memory_order_release);
    wait_wake(&for_items);
    cur_block = nullptr;
}

int tally_block_counted(const tally_block *b)
{
    return slowest_progress() >= (b->number + 1) * PROGRESS_BLOCK;
}

void tally_block_wait(const tally_block *b) { wait_for_parts((b->number + 1) * PROGRESS_BLOCK); }

void tally_send(const tally_names *n, uint64_t key) { count_names(-1, n, key); }

void tally_send_groups(const tally_names *n, uint64_t key) { count_groups(-1, n, key); }

void tally_record_apart(log_struct *rec, log_lengths *len)
{
    tally_names n;
    tally_names_of(rec, len, &n);
    count_names(-1, &n, say_key);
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
        tally_block *b = cur_block;
        b->items[b->items_n++] = (uint16_t)(CLOSE_ITEM | d);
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
        uint64_t want = cur_block != nullptr
                            ? cur_block->number * PROGRESS_BLOCK + (uint64_t)cur_block->items_n
                            : posted.load(std::memory_order_relaxed) * PROGRESS_BLOCK;
        wait_for_parts(want);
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
