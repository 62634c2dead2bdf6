// record/agent_kinds.cpp -- the table of agents already named.
// Open addressing on the 64-bit hash of the agent's text; each entry is one
// allocation holding its names and the agent's whole text. The table is
// bounded: when it is full it is emptied and fills again, which costs only
// the naming of the agents that come back, never a different name.
#include "record/agent_kinds.h"

#include <cstdlib>
#include <cstring>

#include "agents/agents.h"
#include "base/settings.h"
#include "tally/kinds.h"

enum { KINDS_MAX = 1 << 18 };   // distinct agents held at once
enum { KINDS_FIRST = 1024 };    // slots at first; doubled at half load

struct kind_entry {
    kind_names kind;
    size_t len;
    const char *text;  // the agent, in the same allocation
};

struct kind_slot {
    uint64_t hash;
    kind_entry *entry;  // null for a free slot
};

static kind_slot *slots;
static size_t slot_count;  // a power of two, 0 before the first agent
LINE_APART static kind_entry *last;  // what kinds_of_agent returned last
size_t agent_kinds_held, agent_kinds_classified;

void clear_agent_kinds()
{
    for (size_t i = 0; i < slot_count; i++)
        free(slots[i].entry);
    free(slots);
    slots = nullptr;
    slot_count = 0;
    last = nullptr;
    agent_kinds_held = 0;
}

// Room for one more entry: the first slots, twice as many at half load, or
// an empty table when it holds KINDS_MAX. 0 = room, 1 = no memory.
static int make_room()
{
    if (agent_kinds_held >= (size_t)KINDS_MAX)
        clear_agent_kinds();
    if (slot_count != 0 && (agent_kinds_held + 1) * 2 <= slot_count)
        return 0;
    size_t count = slot_count ? slot_count * 2 : (size_t)KINDS_FIRST;
    kind_slot *grown = (kind_slot *)calloc(count, sizeof *grown);
    if (grown == nullptr)
        return 1;
    for (size_t i = 0; i < slot_count; i++) {
        if (slots[i].entry == nullptr)
            continue;
        size_t j = (size_t)slots[i].hash & (count - 1);
        while (grown[j].entry != nullptr)
            j = (j + 1) & (count - 1);
        grown[j] = slots[i];
    }
    free(slots);
    slots = grown;
    slot_count = count;
    return 0;
}

// A new entry for text[0..len): classified, its names and the text copied in.
static kind_entry *make_entry(const char *text, size_t len)
{
    static agent_class c;  // 3 KiB: not on the stack
    static char names[KIND_NAMES][CLASS_TEXT_SIZE];
    classify_agent(text, len, &c);
    agent_kinds_classified++;
    name_agent(&c, names[KIND_BROWSER], names[KIND_SYSTEM], names[KIND_ROBOT], CLASS_TEXT_SIZE);
    size_t size = sizeof(kind_entry) + len;
    size_t lens[KIND_NAMES];
    for (int i = 0; i < KIND_NAMES; i++) {
        lens[i] = strlen(names[i]);
        size += lens[i] + 1;
    }
    kind_entry *e = (kind_entry *)malloc(size);
    if (e == nullptr)
        return nullptr;
    *e = kind_entry{};
    char *p = (char *)(e + 1);
    for (int i = 0; i < KIND_NAMES; i++) {
        memcpy(p, names[i], lens[i] + 1);
        e->kind.name[i] = p;
        e->kind.len[i] = (uint32_t)lens[i];
        p += lens[i] + 1;
    }
    memcpy(p, text, len);
    e->text = p;
    e->len = len;
    e->kind.robot = is_robot(&c);
    return e;
}

// The slot of the agent, or the free slot where it belongs.
static size_t find_slot(const char *text, size_t len, uint64_t hash)
{
    size_t mask = slot_count - 1, i = (size_t)hash & mask;
    for (; slots[i].entry != nullptr; i = (i + 1) & mask) {
        const kind_entry *e = slots[i].entry;
        if (slots[i].hash == hash && e->len == len && memcmp(e->text, text, len) == 0)
            break;
    }
    return i;
}

kind_names *kinds_of_agent(const char *text, size_t len)
{
    // Most lines of a visit carry the agent of the line before.
    if (last != nullptr && last->len == len && memcmp(last->text, text, len) == 0)
        return &last->kind;
    uint64_t hash = tally_text_hash(text, len);
    if (slot_count != 0) {
        kind_entry *known = slots[find_slot(text, len, hash)].entry;
        if (known != nullptr) {
            last = known;
            return &known->kind;
        }
    }
    if (make_room() != 0)
        return nullptr;
    size_t i = find_slot(text, len, hash);
    kind_entry *e = make_entry(text, len);
    if (e == nullptr)
        return nullptr;
    slots[i].hash = hash;
    slots[i].entry = e;
    agent_kinds_held++;
    last = e;
    return &e->kind;
}
