// record/kinds.h -- a record counted in the tables of URLs not found,
// browsers, operating systems and robots.
#pragma once

#include <cstddef>

struct kind_names;
struct kind_spill;
struct kinds_record;

// 1 while a table of browsers, systems or robots is on: the agents are named.
int agents_named();
// The names of the record's agent, whose field whole[0..whole_len) is as the
// line holds it, when the tables need them (null otherwise, and for a record
// without an agent); *failed is set when memory could not hold them. An
// agent new to the table is named here, by the rules: on the threaded path
// in the workers, as they parse. spill takes what the table had no room for.
kind_names *kinds_of_record(const char *whole, size_t whole_len, kind_spill *spill, int *failed);
// Counts log_rec (as tally_record left it) in those of the tables that are
// on, its agent named from its whole text in the line (log_len.agent_at,
// agent_whole); reports what memory could not hold.
void count_kinds();
// The same for a record given by its fields: agent is the agent field as
// cleaned (for a message), kind its names as kinds_of_record gave them and
// name_failed what it said.
void count_kinds_of(const kinds_record *rec, const char *agent, kind_names *kind, int name_failed);
