// tally/current_time.h -- where the run stands in time: the month being
// tallied and the day, hour, minute and second of its latest record, and
// the check of a continued run against the last record of the run before.
// The record processing moves it; the state file restores and saves it;
// the month's report reads which month it is.
#pragma once

extern int cur_year, cur_month, cur_day, cur_hour, cur_min, cur_sec;  // 0 before the first record
extern int check_dup;        // compare records with cur_tstamp (continued run)
extern char cur_tstamp[16];  // "yyyymmddhhmmss" of the last record of the previous run

// The start values: no month begun, no check.
void reset_current_time();
