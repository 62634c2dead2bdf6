// record/process.h -- the processing of one record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/log_positions.h"

extern const char *const log_month[12];  // "Jan".."Dec", for reading log dates

// What process_record leaves to its caller.
enum { RECORD_DONE = 0, RECORD_NEW_MONTH = 1, RECORD_EARLIER = 2 };
// Processes log_rec as parse_record has just filled it (log_len included):
// date, duplicate check, cleanup, time bookkeeping with hour and day close,
// ignore lists, counting. RECORD_DONE: the record is counted, or dropped as
// bad or ignored. RECORD_NEW_MONTH: the record belongs to another month than
// the one tallied; the hour and the day are closed and the record waits,
// while the caller closes the month (writes its report and clears it), for
// count_waiting_record, which begins the new month and counts it.
// RECORD_EARLIER: the record belongs to an earlier month than the one
// tallied, more than an hour older than the current time, and is not
// counted (it counts as ignored); the caller notes it with
// note_earlier_record.
int process_record();
void count_waiting_record();

// The records of the run left out as of an earlier month (RECORD_EARLIER):
// how many, where the first one was, and the month being counted then.
struct earlier_records {
    uint64_t count;
    char log[LOG_NAME_SIZE];  // the first one's log, as log_name gives it
    uint64_t line;            // and its line's number in that log
    int year, month;
};
extern earlier_records earlier_recs;
// Counts a record left out as of an earlier month, at line of the log named.
void note_earlier_record(const char *log, uint64_t line);
