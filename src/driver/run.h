// driver/run.h -- start-up, the month close and the end of run.
#pragma once

struct log_reader;

// The whole program: start-up, record loop, end of run. Returns the exit code.
int run(int argc, char **argv);
// Reads the whole log: the record loop, the month close each time a record
// of another month arrives, the progress line.
void read_log(log_reader *r);
// Writes the current month's report and clears the month.
void month_close();
// Closes the last month and writes index, history and state; returns the
// exit code (1 when no valid record was seen).
int end_of_run();
