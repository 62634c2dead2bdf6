// record/kinds.h -- a record counted in the tables of URLs not found,
// browsers, operating systems and robots.
#pragma once

#include <cstddef>

// Counts log_rec (as tally_record left it) in those of the tables that are
// on, its agent named from its whole text in the line (log_len.agent_at,
// agent_whole); reports what memory could not hold.
void count_kinds();
// The same for a record given by its fields: agent is the agent field as
// cleaned (for a message), whole[0..whole_len) the field as the line holds it.
struct kinds_record;
void count_kinds_of(const kinds_record *rec, const char *agent, const char *whole,
                    size_t whole_len);
