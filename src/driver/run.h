// driver/run.h -- start-up, the month close and the end of run.
#pragma once

// The whole program: start-up, record loop, end of run. Returns the exit code.
int run(int argc, char **argv);
// Writes the current month's report and clears the month (called by the
// record processing when a record of another month arrives).
void month_close();
// Closes the last month and writes index, history and state; returns the
// exit code (1 when no valid record was seen).
int end_of_run();
