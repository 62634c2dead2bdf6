// record/agent_kinds.h -- each distinct agent of the log named once.
//
// The rules name an agent the first time it is met; afterwards its names
// come from a table keyed by the 64-bit hash of its whole text, which holds
// the text itself, so that two agents whose hashes collide are still told
// apart. The table keeps, beside each agent's names, the month's table
// nodes of those names (see tally_kinds), so that most records cost one
// hash of the agent's text and one lookup.
//
// Any thread may look agents up at once with others (on the threaded path
// the workers do, as they parse): the table is split into shards, each with
// a lock of its own, and a new agent is named by the thread that met it
// first, once; a thread that meets it meanwhile waits for its names. The
// names are never changed afterwards; the month's nodes beside them are
// written by the thread that counts (the main thread) alone.
#pragma once

#include <atomic>
#include <cstddef>

struct kind_names;
struct kind_entry;

// The entries of agents the table had no room for (it holds KINDS_MAX):
// named all the same, and owned by whoever asked, who frees them once the
// records they name are counted.
struct kind_spill {
    kind_entry *first;
};

// The names of the agent text[0..len) (need not be terminated), classified
// with the loaded rules when the agent is new. Null when memory is
// exhausted. Valid until clear_agent_kinds, or, for an agent spilled into
// spill, until free_kind_spill(spill).
kind_names *kinds_of_agent(const char *text, size_t len, kind_spill *spill);
void free_kind_spill(kind_spill *spill);
// Forgets every agent (frees the table); no thread may be looking up.
void clear_agent_kinds();
// Agents the table holds, and agents classified since the program started:
// a measure of the work, for the tests and the benchmark.
extern std::atomic<size_t> agent_kinds_held, agent_kinds_classified;
