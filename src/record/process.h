// record/process.h -- the processing of one record and the current time.
#pragma once

#include <cstddef>

extern int cur_year, cur_month, cur_day, cur_hour, cur_min, cur_sec;
extern int check_dup;           // compare records with cur_tstamp (continued run)
extern char cur_tstamp[16];     // "yyyymmddhhmmss" of the last record of the previous run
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
// Resets the current time and the duplicate check to their start values.
void reset_process();
