// record/agent_kinds.h -- each distinct agent of the log named once.
//
// The rules name an agent the first time it is met; afterwards its names
// come from a table keyed by the 64-bit hash of its whole text, which holds
// the text itself, so that two agents whose hashes collide are still told
// apart. The table keeps, beside each agent's names, the month's table
// nodes of those names (see tally_kinds), so that most records cost one
// hash of the agent's text and one lookup.
#pragma once

#include <cstddef>

struct kind_names;

// The names of the agent text[0..len) (need not be terminated), classified
// with the loaded rules when the agent is new. Null when memory is
// exhausted. Valid until the next call.
kind_names *kinds_of_agent(const char *text, size_t len);
// Forgets every agent (frees the table).
void clear_agent_kinds();
// Agents the table holds, and agents classified since the program started:
// a measure of the work, for the tests and the benchmark.
extern size_t agent_kinds_held, agent_kinds_classified;
