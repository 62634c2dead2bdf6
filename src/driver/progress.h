// driver/progress.h -- a progress line for long runs on a terminal.
// Shown only when standard error is a terminal, the log is a regular file
// and progress messages are on; never in a pipe, a cron job, -q or -Q.
#pragma once

struct log_reader;

void progress_start(const log_reader *r);
// Called every 65536 lines, when the record loop says so; draws the line
// the first time and then at most twice a second.
void progress_tick(unsigned long lines);
// The same with the share of the logs read given (the threaded record path
// reads ahead of the counting); progress_due says whether a tick now would
// draw the line.
void progress_tick_at(unsigned long lines, double share);
int progress_due();
// Clears the line.
void progress_end();
