// record/process.h -- the processing of one record.
#pragma once

#include <cstddef>

extern const char *const log_month[12];  // "Jan".."Dec", for reading log dates

// What process_record leaves to its caller.
enum { RECORD_DONE = 0, RECORD_NEW_MONTH = 1 };
// Processes log_rec as parse_record has just filled it (log_len included):
// date, duplicate check, cleanup, time bookkeeping with hour and day close,
// ignore lists, counting. RECORD_DONE: the record is counted, or dropped as
// bad or ignored. RECORD_NEW_MONTH: the record belongs to another month than
// the one tallied; the hour and the day are closed and the record waits,
// while the caller closes the month (writes its report and clears it), for
// count_waiting_record, which begins the new month and counts it.
int process_record();
void count_waiting_record();
