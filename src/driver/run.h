// driver/run.h -- start-up, the month close and the end of run.
#pragma once

// Exit codes. When several apply, the lowest one is returned; each cause is
// also reported on standard error.
enum {
    RUN_OK = 0,           // the run is done and every file written
    RUN_FAILED = 1,       // -h or -v; a log that cannot be opened, the output directory,
                          // no valid record; a damaged compressed log
    RUN_LOCKED = 2,       // another run holds the output directory's lock: nothing done
    RUN_UNWRITTEN = 3,    // a page, graph, the history or the state could not be written;
                          // the history or the state cannot be read: nothing done
    RUN_STATE_REFUSED = 4 // the state file was damaged: set aside, the month started afresh;
                          // rows of the history were damaged: kept aside, the others used
};

// The whole program: start-up, record loop, end of run. Returns the exit code.
int run(int argc, char **argv);
// Writes the current month's report and clears the month.
void month_close();
// Months closed in this run, and whether a file of one of them (its page, a
// graph, the history) could not be written: the state is then not saved.
extern int months_closed, month_unwritten;
// Closes the last month and writes index, history and state; returns the
// exit code (1 when no valid record was seen).
int end_of_run();
