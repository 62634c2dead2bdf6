// record/kinds.h -- a record counted in the tables of URLs not found,
// browsers, operating systems and robots.
#pragma once

// Counts log_rec (as tally_record left it) in those of the tables that are
// on, its agent named from its whole text in the line (log_len.agent_at,
// agent_whole); reports what memory could not hold.
void count_kinds();
