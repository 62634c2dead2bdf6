// input/log_stream.h -- one log of the run, read in large blocks and handed
// out in parts (internal to input/; reader.cpp keeps the logs of a run and
// takes their lines in time order).
//
// A "part" is what one read of at most max characters gives: up to and
// including its line feed, or max characters of a longer line. A carriage
// return just before a line feed is not part of the line.
//
// A stream is opened when its log's turn comes, and closed when it ends. A
// stream that waits (its next line is later than other logs') may be put
// aside: its block and decoder are freed and its place is kept, and it is
// opened again there when its line is due (a plain file by a seek, a
// compressed one by reading up to there).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/log_positions.h"
#include "input/source.h"

// Where a stream is.
enum {
    STREAM_UNREAD,   // not opened yet
    STREAM_WAITING,  // its first bytes read; it goes on from another log of the run, later
    STREAM_OPEN,     // begun, its bytes in the block
    STREAM_ASIDE,    // begun, put aside at the start of its next line
    STREAM_ENDED,
};

struct log_stream {
    // The file, from add_log to the end of the run.
    char *name;     // a copy of the name given; "STDIN" for standard input
    int fd;
    int regular;    // a regular file: it can seek and start again
    uint64_t size;  // its size when opened (0 for a pipe)
    int state;
    int hold;       // a last line without line feed waits for the next run
    int layouts;    // the run's format has "#Fields:" lines: the layout is followed
    // Its bytes.
    log_source src;
    char *block;    // READ_BLOCK_SIZE bytes while open
    size_t pos;     // first byte not yet handed out
    size_t end;     // end of the bytes in the block
    int at_eof;     // the source has no more bytes
    uint64_t base;  // bytes of the log before block[0]
    uint64_t lines; // lines of the log handed out or skipped
    uint64_t lf_at; // a line feed found ahead of a long line's piece (log offset)
    int mid_line;   // the last part handed out did not end its line
    // The last part handed out, whose check is taken before the block moves.
    size_t last_off, last_len, last_raw;
    int last_pending;
    uint64_t check;      // check of the last part
    uint32_t check_len;  // its length in the log
    // The next part, found and not yet handed out: at block + pos.
    int peeked;
    size_t peek_len, peek_raw;
    int peek_ends;       // it ends its line
    int timed;           // next_time is that of the part peeked (reader.cpp)
    // What the log is and how it began.
    char head[LOG_HEAD_MAX];
    size_t head_len;     // the log's first bytes
    int matched;         // it went on from a kept position, from
    log_position from;
    uint64_t skipped;
    int start;           // LOG_NEW, LOG_RESUMED, ...
    int refused;         // not of the run's format: nothing more is read, no position kept
    int layout;          // the layout in force for its next line (input/formats.h)
    int part_layout;     // the layout of the last part handed out
    // Its place among the logs (reader.cpp).
    int64_t next_time;   // the time of its next line
    int64_t last_time;   // the time of the last line handed out that had one
    int after;           // STREAM_WAITING: the log of the run it goes on from
    uint64_t consumed;   // bytes taken from the file when it was put aside or ended
};

// Opens the stream of a log (never begun, or put aside) and reads its first
// block; a log never begun takes its first bytes into head. 0 = opened; 1 =
// no memory (the stream is then told as damaged, with nothing to read).
int stream_open(log_stream *s);
// The log begins: a log a previous run read goes on where it stopped
// (base/log_positions.h), or reads from its start.
void stream_begin(log_stream *s);
// The next part, of at most max characters (max < 4096), found and kept for
// stream_take; its length, 0 at the end of the log (or of what may be read
// of it now). The same part until it is taken.
size_t stream_peek(log_stream *s, size_t max);
// Hands out the part stream_peek found: *part points at its bytes until the
// next call for this stream.
size_t stream_take(log_stream *s, const char **part);
// The two in one, the way a log read alone goes.
size_t stream_read_part(log_stream *s, const char **part, size_t max);
// Reads ahead as much as the block holds, without handing out anything.
size_t stream_fill_ahead(log_stream *s, const char **bytes);
// The bytes of the log read or passed over, up to the next part.
uint64_t stream_position(const log_stream *s);
// 1 when the stream can be put aside and opened again at the same place
// cheaply: a regular file, not damaged, at the start of a line, and plain
// or compressed with little to decode again.
int stream_can_wait(const log_stream *s);
// Puts the stream aside (its block and decoder freed, its place kept).
void stream_put_aside(log_stream *s);
// The stream put aside, opened again at its place. 0 = done; 1 = it cannot
// be read again there (then it ends as damaged).
int stream_reopen(log_stream *s);
// Frees the stream's block and decoder, as an unread or waiting log keeps
// only its first bytes.
void stream_release(log_stream *s);
// The log ends: its position is kept (unless it was refused) and its
// stream closed.
void stream_end(log_stream *s);
// Bytes taken from the file so far.
uint64_t stream_consumed(const log_stream *s);
