// tally/record_tally.h -- the record path's one door into the tally tables.
// tally_record counts a record in the tables: it hashes the names once,
// fetches their index slots together, and keeps the day's sites on the
// month's nodes (see node_store.h); no caller sees a hash or an index.
#pragma once

#include <cstddef>

#include "input/logrec.h"

// The tables in which tally_record could not make a new entry (no memory).
enum {
    TALLY_FAILED_DAY_SITE = 1,
    TALLY_FAILED_MONTH_SITE = 2,
    TALLY_FAILED_URL = 4,
    TALLY_FAILED_REF = 8,
    TALLY_FAILED_AGENT = 16,
};

// Counts the record in the tables, its names taken from rec with the lengths
// in len: the site in the day's and the month's table; the URL when the
// response code is 200 or 304; the referrer while ntop_refs is not 0 and the
// agent while ntop_agents is not 0, each when not empty. A referrer "-" is
// counted as "- (Direct Request)", which rec->refer and len->refer then
// hold. Returns the TALLY_FAILED_ bits; the record's other tallies are made
// all the same.
int tally_record(log_struct *rec, log_lengths *len);

// The host of the line after the current one, host[0..len), or null when it
// was not found: its site's index slot is fetched now, and its node at the
// next call, when the current line is counted; so the site lookup, which
// misses the caches for most records of a big month, finds both there. Only
// a guess: a line misread costs a wasted fetch.
void tally_look_ahead(const char *host, size_t len);
