// input/reader.h -- the logs of a run, read one after the other as one stream
// of lines, in large blocks.
// A "line" is what one read of at most 4095 characters gives: up to and
// including its line feed, or 4095 characters of a longer line. A carriage
// return just before a line feed is not part of the line.
//
// The logs are opened first, all of them, and then read in the order given:
// next_log starts each one, read_part hands out its lines until it ends.
// Each log's position (bytes and lines read, a check of its first bytes and
// of its last line) goes into base/log_positions.h when it ends; when a log
// starts, a position kept there for the same content (by a previous run, or
// for the same file named twice) makes it go on after what was read before:
// a plain regular file by a seek, a compressed or piped one by reading up to
// there. The reader holds no other state of the run, so it can be driven
// from a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/logrec.h"

struct log_reader;

// An empty list of logs; null when memory is exhausted.
log_reader *new_log_reader();
// Opens the log (standard input when name is null) and appends it, with a
// copy of its name, to the list. 0 = opened, 1 = it cannot be opened (errno
// tells why).
int add_log(log_reader *r, const char *name);
// With hold set, a last line without its line feed at the end of the list's
// last log, when that log is a regular file (named, or standard input
// redirected from one), is neither handed out nor counted, however long it
// is (no piece of a longer line either): a server may be writing it, and the
// next run reads it whole. The position kept stays at its start. A pipe
// cannot grow after it ended, so its last line is handed out as without
// hold. For incremental runs.
void hold_last_line(log_reader *r, int hold);
// Starts the next log of the list: 1 = started, 0 = no log left. The log
// ended before is kept in the positions.
int next_log(log_reader *r);

// Next part of the current log, of at most max characters (max < 4096).
// Returns its length, the line feed included when it was reached, and points
// *part at the bytes; the bytes stay valid until the next call. 0 at the end
// of the log or on a read error.
size_t read_part(log_reader *r, const char **part, size_t max);
// The bytes already read that follow the last part handed out (at most
// max), without reading more: *next points at them. For looking ahead only;
// valid until the next call of read_part.
size_t peek_ahead(const log_reader *r, const char **next, size_t max);

// The bytes of the current log read ahead and not yet handed out, as many as
// the block holds (read to fill it, without handing out anything): *bytes
// points at them until the next call of read_part. For looking at a log's
// first lines before they are read.
size_t fill_ahead(log_reader *r, const char **bytes);

// The first line of a log that is not of the run's format (input/formats.h).
struct log_refusal {
    char line[LOG_LINE_SIZE];  // without its line feed, cut to the buffer
    size_t len;
    uint64_t number;           // its number in the log
};
// The current log's lines begin, in the thread that reads them in order: the
// layout of the run's format is set for the log (format_log_start), and its
// first lines are looked at (probe_log_lines). 0 when one of them is a record
// (or there is none to look at); 1 when none is: the log is refused, read_part
// gives nothing of it and its position is not kept, and *why holds the
// first line that failed.
int begin_log_lines(log_reader *r, log_refusal *why);

// The index of the current log in the list, -1 before the first.
int log_current(const log_reader *r);
// The current log: its name ("STDIN" for standard input); the lines skipped
// at its start because a previous run counted them; its lines so far, those
// skipped included (the number of the last line handed out).
const char *log_name(const log_reader *r);
uint64_t log_skipped(const log_reader *r);
uint64_t log_line_number(const log_reader *r);
// How its start went: LOG_NEW (no position of it kept), LOG_RESUMED (it goes
// on after the kept position), LOG_CHANGED (its first bytes match a kept
// position but not the line before it: read from its start), or
// LOG_CHANGED_LOST (the same, on a pipe that cannot go back: the lines
// passed are skipped).
enum { LOG_NEW, LOG_RESUMED, LOG_CHANGED, LOG_CHANGED_LOST };
int log_start(const log_reader *r);
// 1 when the current log could not be read to its end (a read error or a
// damaged compressed stream); what was read up to there has been delivered.
int log_damaged(const log_reader *r);

// Keeps the current log's position and closes the logs (standard input
// stays open).
void close_log(log_reader *r);
// Share of the logs read so far, 0..1, or -1 when unknown (a pipe among them).
double log_progress(const log_reader *r);
// The bytes of all logs of the list as stored (compressed ones as they are),
// or 0 when unknown (a pipe among them).
uint64_t log_total_bytes(const log_reader *r);

// A reader of one log, started: new_log_reader, add_log and next_log in one.
log_reader *open_log(const char *name);
