// record/threads.h -- the threaded record path.
//
// A reader thread reads the logs (and decompresses them) and cuts them into
// batches of whole lines, by the same reads as the record loop makes; worker
// threads parse, clean, date and hash the lines of a batch; the main thread
// counts the records in log order, with the tally tables' part threads
// (tally/parts.h). Every message about a line is kept where it was made and
// written by the main thread in log order, so the console text, like the
// pages, the history and the state, is what record_loop gives.
//
// threaded_loop stands in for record_loop (record/loop.h) and returns to the
// driver for the same reasons, and also where a log begins and ends
// (LOOP_LOG_START, LOOP_LOG_END), which record_loop leaves to its caller;
// its LOOP_END is the end of the last log.
#pragma once

#include <cstdint>

struct log_reader;

// The log that begins (LOOP_LOG_START) or ends (LOOP_LOG_END).
struct log_event {
    const char *name;  // as log_name gives it
    uint64_t skipped;  // as log_skipped gives it
    int start;         // as log_start gives it
    int damaged;       // as log_damaged gives it (at its end)
    int refused;       // as begin_log_lines gives it (at its start), with the line that failed
    const char *failed;
    size_t failed_len;
    uint64_t failed_number;
};

// Starts the reader and the workers over the logs of r, before its first log
// has started; the tally parts are started by the caller. 0 = started, 1 =
// not (nothing was read: the caller reads with record_loop).
int threaded_start(log_reader *r, int workers);
int threaded_loop();
// After LOOP_NEW_MONTH, once the month is closed: counts the waiting record.
void threaded_count_waiting();
const log_event *threaded_event();
// The share of the logs read (as log_progress gives it) when the batch
// being counted was cut.
double threaded_share();
// Writes out everything said about the lines counted so far, for the
// progress line, which comes after them.
void threaded_say_all();
// Ends the threads, after LOOP_END.
void threaded_stop();

// Worker threads and tally parts for a run of n threads (n >= 2) that parse
// and count: half of them (rounded up) parse, the rest count in the tables
// (with two threads both parse and the main thread counts there itself);
// the reader and the main thread, which puts the records in order, come on
// top (they work for a small part of the time each).
void plan_threads(int n, int *workers, int *parts);
