// record/loop.h -- the record loop.
#pragma once

struct log_reader;

// Why record_loop returned (the first three), or the threaded record loop
// (record/threads.h), which also returns where a log begins and ends.
enum { LOOP_END, LOOP_NEW_MONTH, LOOP_TICK, LOOP_LOG_START, LOOP_LOG_END };

// Reads the lines the logs hand out (input/reader.h: read_part), counts
// them, rejects those that are not records and processes the others, until
// one of these:
// LOOP_END when a step of the logs comes next (a log ends);
// LOOP_NEW_MONTH when a record of another month waits (see process_record):
//   the caller closes the month and calls count_waiting_record;
// LOOP_TICK after every 65536th line, for the caller's progress line.
// The caller then calls it again to go on with the next line.
int record_loop(log_reader *r);
