// input/reader.h -- the logs of a run, read as one stream of lines in time
// order, in large blocks.
// A "line" is what one read of at most 4095 characters gives: up to and
// including its line feed, or 4095 characters of a longer line. A carriage
// return just before a line feed is not part of the line.
//
// The logs are opened first, all of them, and then read as one stream,
// whatever order they are named in: at every line, the line taken next is
// the oldest of the logs' next lines (of equal times, that of the log named
// first). Each log is still read in its own order, line after line, so its
// lines out of order stay where they are; a line without a time (a header,
// a line that is no record) takes the time of the line before it in its
// log, or comes first. With one log left to read, its lines are handed out
// without being dated.
//
// The stream is a series of steps: a log begins (LOG_BEGINS), lines follow
// (LOG_LINES, from one log or several), a log ends (LOG_ENDS). Every log
// begins before the first line: what a previous run counted of it is passed
// over then. A log's position (bytes and lines read, a check of its first
// bytes and of its last line) goes into base/log_positions.h when it ends;
// when a log begins, a position kept there for the same content (by a
// previous run) makes it go on after what was read before: a plain regular
// file by a seek, a compressed or piped one by reading up to there. A log
// named again in the same run, or another copy of one named before it
// (first bytes the same), begins when that one ends, and goes on from it.
// The reader holds no other state of the run, so it can be driven from a
// thread of its own.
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
// With hold set, a last line without its line feed at the end of a log that
// is a regular file (named, or standard input redirected from one), is
// neither handed out nor counted, however long it is (no piece of a longer
// line either): a server may be writing it, and the next run reads it whole.
// The position kept stays at its start. A pipe cannot grow after it ended,
// so its last line is handed out as without hold. For incremental runs.
void hold_last_line(log_reader *r, int hold);

// The steps of the stream.
enum { LOGS_DONE, LOG_BEGINS, LOG_LINES, LOG_ENDS };
// Takes the next step: LOG_BEGINS, the log of log_current begins (log_skipped
// and log_start say how; the caller then calls begin_log_lines); LOG_LINES,
// read_part hands out lines until it returns 0; LOG_ENDS, the log of
// log_current has ended (log_damaged says whether it was read to its end);
// LOGS_DONE, every log has ended.
int next_log_step(log_reader *r);

// At LOG_LINES: the next part of a line, of at most LOG_LINE_SIZE - 1
// characters. Returns its length, the line feed included when it was
// reached, and points *part at the bytes; the bytes stay valid until the
// next call. 0 when a step comes next (the end of a log, or a read error).
// The part is of the log of log_current, whose later parts follow until the
// line ends.
size_t read_part(log_reader *r, const char **part);
// The bytes already read that follow the last part handed out in its log
// (at most max), without reading more: *next points at them. For looking
// ahead only; valid until the next call of read_part.
size_t peek_ahead(const log_reader *r, const char **next, size_t max);

// The first bytes of the first log, read ahead as far as the block holds,
// before its lines: it is begun for that (the step LOG_BEGINS of it comes
// next). For choosing the log format.
size_t first_log_bytes(log_reader *r, const char **bytes);

// The first line of a log that is not of the run's format (input/formats.h).
struct log_refusal {
    char line[LOG_LINE_SIZE];  // without its line feed, cut to the buffer
    size_t len;
    uint64_t number;           // its number in the log
};
// At LOG_BEGINS, in the thread that takes the steps: the layout of the run's
// format is set for the log (format_log_start), and its first lines are
// looked at (probe_log_lines). 0 when one of them is a record (or there is
// none to look at); 1 when none is: the log is refused, none of its lines
// is handed out and its position is not kept, and *why holds the first line
// that failed.
int begin_log_lines(log_reader *r, log_refusal *why);
// The layout in force (input/formats.h) for the last part handed out
// (LAYOUT_DIRECTIVE for a directive), and for the next line of its log; 0
// for a format without layouts.
int log_part_layout(const log_reader *r);
int log_layout(const log_reader *r);

// The log of the last step or part: its index in the list (-1 before the
// first); its name ("STDIN" for standard input); the lines skipped at its
// start because a previous run counted them; its lines so far, those
// skipped included (the number of the last line handed out).
int log_current(const log_reader *r);
const char *log_name(const log_reader *r);
uint64_t log_skipped(const log_reader *r);
uint64_t log_line_number(const log_reader *r);
// The number of the line the last part handed out belongs to: the last line
// handed out, or the next one when the part is the start of a line longer
// than a part (an oversized line, whose end is still to come).
uint64_t log_part_line(const log_reader *r);
// The name of the log at index i of the list (of none: ""); valid until close_log.
const char *log_name_at(const log_reader *r, int i);
// How its start went: LOG_NEW (no position of it kept), LOG_RESUMED (it goes
// on after the kept position), LOG_CHANGED (its first bytes match a kept
// position but not the line before it: read from its start), or
// LOG_CHANGED_LOST (the same, on a pipe that cannot go back: the lines
// passed are skipped).
enum { LOG_NEW, LOG_RESUMED, LOG_CHANGED, LOG_CHANGED_LOST };
int log_start(const log_reader *r);
// 1 when the log could not be read to its end (a read error or a damaged
// compressed stream); what was read up to there has been delivered.
int log_damaged(const log_reader *r);

// Keeps the positions of the logs begun and not yet ended and closes the
// logs (standard input stays open).
void close_log(log_reader *r);
// Share of the logs read so far, 0..1, or -1 when unknown (a pipe among them).
double log_progress(const log_reader *r);
// The bytes of all logs of the list as stored (compressed ones as they are),
// or 0 when unknown (a pipe among them).
uint64_t log_total_bytes(const log_reader *r);

// A reader of one log, begun: new_log_reader, add_log and the step
// LOG_BEGINS (which next_log_step still gives) in one.
log_reader *open_log(const char *name);
