// driver/process.h -- the processing of one record and the current time.
#pragma once

extern int cur_year, cur_month, cur_day, cur_hour, cur_min, cur_sec;
extern int check_dup;           // compare records with cur_tstamp (continued run)
extern char cur_tstamp[16];     // "yyyymmddhhmmss" of the last record of the previous run
extern const char *const log_month[12];  // "Jan".."Dec", for reading log dates

// Processes log_rec as parse_record has just filled it (log_len included):
// date, duplicate check, cleanup, time bookkeeping with
// hour, day and month close, ignore lists, counting.
void process_record();
// Resets the current time and the duplicate check to their start values.
void reset_process();
