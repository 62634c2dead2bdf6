// tally/record_tally.h -- the record path's one door into the tally tables.
// tally_record counts a record in the tables: it hashes the names once,
// fetches their index slots together, and keeps the day's sites on the
// month's nodes (see node_store.h); no caller sees a hash or an index.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The group entries: a record whose name matches a group pattern is counted
// once more under the pattern, in the URL, site (the month's), referrer or
// agent table. Reports a failure (no memory) itself, with the pattern.
enum { GROUP_URL, GROUP_SITE, GROUP_REF, GROUP_AGENT };
void tally_group(int kind, const char *pattern, uint64_t xfer, uint32_t is_file);
// The part of the tables (hashtab.h) in which that group entry is counted.
int tally_group_part(int kind, const char *pattern);

// What a record says, in the order one thread says it, as the last part of
// the key its text is kept under (base/say.h) by the threaded record path:
// the key of a record's text is its line's number in the run times
// SAY_STEPS plus the step.
enum {
    SAY_STEP_READ,     // the reader: an oversized line
    SAY_STEP_PARSE,    // parsing and dating: a cut field, a bad record or date
    SAY_STEP_SITE,     // the tables, as tally_record counts them
    SAY_STEP_URL,
    SAY_STEP_REF,
    SAY_STEP_AGENT,
    SAY_STEP_KINDS,    // the tables of tally/kinds.h
    SAY_STEP_GROUPS,   // the group entries, GROUP_URL to GROUP_AGENT after this
    SAY_STEPS = 16,
};
