// record/loop.h -- the record loop.
#pragma once

struct log_reader;

// Reads every line of the log, counts it, and hands each record to
// process_record(); returns at the end of input.
void record_loop(log_reader *r);
