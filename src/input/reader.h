// input/reader.h -- the log stream, read in large blocks and cut into lines.
// A "line" is what one read of at most 4095 characters gives: up to and
// including its line feed, or 4095 characters of a longer line. A carriage
// return just before a line feed is not part of the line.
#pragma once

#include <cstddef>

struct log_reader;

// Opens a named log, or standard input when name is null. Null on failure.
log_reader *open_log(const char *name);
// Next part of at most max characters (max < 4096). Returns its length, the
// line feed included when it was reached, and points *part at the bytes; the
// bytes stay valid until the next call. 0 at the end of input or on a read error.
size_t read_part(log_reader *r, const char **part, size_t max);
// The bytes already read that follow the last part handed out (at most
// max), without reading more: *next points at them. For looking ahead only;
// valid until the next call of read_part.
size_t peek_ahead(const log_reader *r, const char **next, size_t max);
// 1 when the input could not be read to its end (a read error or a damaged
// compressed stream); what was read up to there has been delivered.
int log_damaged(const log_reader *r);
// Closes a named log; standard input is left open.
void close_log(log_reader *r);
// Share of the file read so far, 0..1, or -1 when unknown (a pipe).
double log_progress(const log_reader *r);
