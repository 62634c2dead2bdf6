// driver/logs.h -- the logs of the run: opened at start-up, then read one
// after the other as one stream of records.
#pragma once

#include <cstdint>

struct log_reader;

// Opens the n logs named (standard input when n is 0), each reported with
// "Using logfile" or, when it cannot be opened, with an error on standard
// error whatever verbose is. Returns the reader of those that could be
// opened, or null when none could.
log_reader *open_run_logs(const char *const *names, int n);
// Reads every log of r from the current one on: the record loop, the month
// close each time a record of another month arrives, the progress line; at
// the start of each log what a previous run counted of it, at its end the
// damage that stopped it, if any.
void read_log(log_reader *r);
// Worker threads of the threaded record path for read_log, 0 to read in
// one thread (the tally parts are the caller's; see record/threads.h).
extern int run_workers;

// What the reading found, for the end of run.
extern int logs_unopened;       // logs named that could not be opened
extern int logs_damaged;        // logs that could not be read to their end
extern int logs_refused;        // logs not of the run's format: none of their first lines a record
extern uint64_t lines_resumed;  // lines skipped because a previous run counted them

void reset_run_logs();
