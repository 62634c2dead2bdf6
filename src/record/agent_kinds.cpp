// record/agent_kinds.cpp -- the table of agents already named.
// 64 shards, each an open-addressing table on the 64-bit hash of the agent's
// text under a lock of its own. An entry is made (with the agent's text) and
// put in the table before the agent is classified, marked not ready: a
// thread that finds it so waits, and the thread that made it classifies the
// agent outside the lock, sets the names and marks it ready. The table is
// bounded: a shard that holds its share of KINDS_MAX agents takes no more,
// and an agent that would go there is named for whoever asked and handed to
// it to free (kind_spill), so that no entry a record in flight points at is
// ever freed under it.
#include "record/agent_kinds.h"

#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>

#include "agents/agents.h"
#include "base/settings.h"
#include "tally/kinds.h"

enum { KINDS_MAX = 1 << 18 };   // distinct agents held at once
enum { SHARD_BITS = 6, SHARDS = 1 << SHARD_BITS, SHARD_MAX = KINDS_MAX / SHARDS };
enum { SHARD_FIRST = 64 };      // slots of a shard at first; doubled at half load

struct kind_entry {
    kind_names kind;
    std::atomic<int> ready;  // 1 once the names are set (or failed)
    int failed;              // memory ran out while naming: no names
    size_t len;
    const char *text;        // the agent, in the same allocation
    char *names;             // the three names, one allocation
    kind_entry *next_spilled;
};

struct kind_slot {
    uint64_t hash;
    kind_entry *entry;  // null for a free slot
};

struct alignas(64) kind_shard {
    pthread_mutex_t lock;
    kind_slot *slots;
    size_t slot_count;  // a power of two, 0 before the first agent
    size_t held;
};

static kind_shard shards[SHARDS] = {};
static pthread_once_t shards_made = PTHREAD_ONCE_INIT;
static __thread kind_entry *last;  // what kinds_of_agent returned last to this thread
std::atomic<size_t> agent_kinds_held, agent_kinds_classified;

static void make_locks()
{
    for (kind_shard &s : shards)
        pthread_mutex_init(&s.lock, nullptr);
}

static void free_entry(kind_entry *e)
{
    free(e->names);
    e->~kind_entry();
    free(e);
}

void clear_agent_kinds()
{
    pthread_once(&shards_made, make_locks);
    for (kind_shard &s : shards) {
        for (size_t i = 0; i < s.slot_count; i++)
            if (s.slots[i].entry != nullptr)
                free_entry(s.slots[i].entry);
        free(s.slots);
        s.slots = nullptr;
        s.slot_count = 0;
        s.held = 0;
    }
    last = nullptr;
    agent_kinds_held = 0;
}

void free_kind_spill(kind_spill *spill)
{
    while (spill->first != nullptr) {
        kind_entry *next = spill->first->next_spilled;
        free_entry(spill->first);
        spill->first = next;
    }
}

// The slot of the agent in the shard, or the free slot where it belongs.
static size_t find_slot(const kind_shard *s, const char *text, size_t len, uint64_t hash)
{
    size_t mask = s->slot_count - 1, i = (size_t)hash & mask;
    for (; s->slots[i].entry != nullptr; i = (i + 1) & mask) {
        const kind_entry *e = s->slots[i].entry;
        if (s->slots[i].hash == hash && e->len == len && memcmp(e->text, text, len) == 0)
            break;
    }
    return i;
}

// Room in the shard for one more entry: the first slots, twice as many at
// half load. 0 = room, 1 = no memory.
static int make_room(kind_shard *s)
{
    if (s->slot_count != 0 && (s->held + 1) * 2 <= s->slot_count)
        return 0;
    size_t count = s->slot_count ? s->slot_count * 2 : (size_t)SHARD_FIRST;
    kind_slot *grown = (kind_slot *)calloc(count, sizeof *grown);
    if (grown == nullptr)
        return 1;
    for (size_t i = 0; i < s->slot_count; i++) {
        if (s->slots[i].entry == nullptr)
            continue;
        size_t j = (size_t)s->slots[i].hash & (count - 1);
        while (grown[j].entry != nullptr)
            j = (j + 1) & (count - 1);
        grown[j] = s->slots[i];
    }
    free(s->slots);
    s->slots = grown;
    s->slot_count = count;
    return 0;
}

// A new entry for text[0..len), not yet named.
static kind_entry *new_entry(const char *text, size_t len)
{
    void *room = malloc(sizeof(kind_entry) + len);
    if (room == nullptr)
        return nullptr;
    kind_entry *e = new (room) kind_entry{};
    char *p = (char *)(e + 1);
    memcpy(p, text, len);
    e->text = p;
    e->len = len;
    return e;
}

// Classifies the entry's agent and sets its names; then it is ready.
static void name_entry(kind_entry *e)
{
    agent_class c;  // 3 KiB on the stack: any thread may be here
    char names[KIND_NAMES][CLASS_TEXT_SIZE];
    if (classify_agent(e->text, e->len, &c) == 0) {
        agent_kinds_classified.fetch_add(1, std::memory_order_relaxed);
        name_agent(&c, names[KIND_BROWSER], names[KIND_SYSTEM], names[KIND_ROBOT],
                   CLASS_TEXT_SIZE);
        size_t lens[KIND_NAMES], size = 0;
        for (int i = 0; i < KIND_NAMES; i++) {
            lens[i] = strlen(names[i]);
            size += lens[i] + 1;
        }
        e->names = (char *)malloc(size);
        if (e->names != nullptr) {
            char *p = e->names;
            for (int i = 0; i < KIND_NAMES; i++) {
                memcpy(p, names[i], lens[i] + 1);
                e->kind.name[i] = p;
                e->kind.len[i] = (uint32_t)lens[i];
                p += lens[i] + 1;
            }
            e->kind.robot = is_robot(&c);
        }
    }
    e->failed = e->names == nullptr;
    e->ready.store(1, std::memory_order_release);
}

// The entry once its names are set: waits while the thread that met the
// agent first is still naming it.
static kind_names *when_ready(kind_entry *e)
{
    while (!e->ready.load(std::memory_order_acquire))
        sched_yield();
    if (e->failed)
        return nullptr;
    last = e;
    return &e->kind;
}

kind_names *kinds_of_agent(const char *text, size_t len, kind_spill *spill)
{
    // Most lines of a visit carry the agent of the line before.
    if (last != nullptr && last->len == len && memcmp(last->text, text, len) == 0)
        return &last->kind;
    pthread_once(&shards_made, make_locks);
    uint64_t hash = tally_text_hash(text, len);
    kind_shard *s = &shards[hash >> (64 - SHARD_BITS)];
    pthread_mutex_lock(&s->lock);
    if (s->slot_count != 0) {
        kind_entry *known = s->slots[find_slot(s, text, len, hash)].entry;
        if (known != nullptr) {
            pthread_mutex_unlock(&s->lock);
            return when_ready(known);
        }
    }
    kind_entry *e;
    if (s->held >= (size_t)SHARD_MAX) {
        pthread_mutex_unlock(&s->lock);
        // The shard is full: named for the caller alone.
        if ((e = new_entry(text, len)) == nullptr)
            return nullptr;
        e->next_spilled = spill->first;
        spill->first = e;
        name_entry(e);
        return e->failed ? nullptr : &e->kind;
    }
    if (make_room(s) != 0 || (e = new_entry(text, len)) == nullptr) {
        pthread_mutex_unlock(&s->lock);
        return nullptr;
    }
    size_t i = find_slot(s, text, len, hash);
    s->slots[i].hash = hash;
    s->slots[i].entry = e;
    s->held++;
    agent_kinds_held.fetch_add(1, std::memory_order_relaxed);
    pthread_mutex_unlock(&s->lock);
    name_entry(e);
    return when_ready(e);
}
