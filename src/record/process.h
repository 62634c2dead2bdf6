// record/process.h -- the processing of one record.
#pragma once

#include <cstddef>

extern const char *const log_month[12];  // "Jan".."Dec", for reading log dates

// Processes log_rec as parse_record has just filled it (log_len included):
// date, duplicate check, cleanup, time bookkeeping with
// hour, day and month close, ignore lists, counting.
void process_record();
// Called before each line is parsed with the start of the line after it
// (avail bytes at next): the month's index slot of that line's host is
// fetched now, and its node at the next call, when its own turn comes; so
// the site lookup, which misses the caches for most records of a big month,
// finds both there. Only a guess: a line it misreads costs a wasted fetch.
void look_ahead(const char *next, size_t avail);
