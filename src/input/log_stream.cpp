// input/log_stream.cpp -- one log read in blocks and handed out in parts (see
// log_stream.h). Parts are handed out as pointers into the block, so the
// per-line cost is a memchr for the line feed; a line that crosses the end
// of the block is moved to the block's start before the next read.
//
// A log is told from others by a check of its first bytes (up to 4096,
// decoded, so a log and its compressed copy are the same log), and the
// place where a previous run stopped by the bytes and lines read up to it
// and a check of the line that ends there, as the stream handed it out.
#include "input/log_stream.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "input/reader.h"

enum {
    READ_BLOCK_SIZE = 1 << 20,  // bytes of the log read at a time
    // A compressed log put aside is decoded again up to its place when it is
    // opened again: only while that is at most this many bytes.
    REDECODE_MAX = 8 << 20,
};

static uint64_t position(const log_stream *s) { return s->base + s->pos; }

uint64_t stream_position(const log_stream *s) { return position(s); }

// Takes the check of the last part while its bytes are still in the block.
static void note_last(log_stream *s)
{
    if (!s->last_pending)
        return;
    s->check = text_check(s->block + s->last_off, s->last_len);
    s->check_len = (uint32_t)s->last_raw;
    s->last_pending = 0;
}

// Moves the unread bytes to the block's start and reads more behind them,
// until at least enough bytes are unread, the block is full or the source
// ends.
static void refill_to(log_stream *s, size_t enough)
{
    note_last(s);
    size_t left = s->end - s->pos;
    if (left > 0 && s->pos > 0)
        memmove(s->block, s->block + s->pos, left);
    s->base += s->pos;
    s->pos = 0;
    s->end = left;
    while (s->end < READ_BLOCK_SIZE && !s->at_eof) {
        long n = read_source(&s->src, s->block + s->end, READ_BLOCK_SIZE - s->end);
        if (n <= 0) {
            s->at_eof = 1;
            break;
        }
        s->end += (size_t)n;
        if (s->end - s->pos >= enough)
            break;
    }
}

static void refill(log_stream *s) { refill_to(s, LINE_LOOKAHEAD); }

// 1 when the plain file has a line feed at or after offset; its offset goes
// to *at. 0 when it ends without one.
static int line_feed_in_file(int fd, uint64_t offset, uint64_t *at)
{
    char buf[1 << 14];
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, (off_t)offset);
        if (n <= 0)
            return 0;
        const char *lf = (const char *)memchr(buf, '\n', (size_t)n);
        if (lf != nullptr) {
            *at = offset + (uint64_t)(lf - buf);
            return 1;
        }
        offset += (uint64_t)n;
    }
}

// Whether the long line at pos, of which a piece is to be handed out, has
// its line feed: 1 it has, 0 the log ends inside it, -1 not known before
// the block is refilled. Its pieces must not be handed out while the server
// may still be writing it: the first one would be counted as an oversized
// line now and the rest as another line by the next run. A line longer than
// the block is looked after in the file; in a compressed log it is handed
// out, since holding it would hold it for ever.
static int line_feed_ahead(log_stream *s)
{
    if (s->lf_at > position(s))
        return 1;  // found for an earlier piece of this line
    const char *start = s->block + s->pos;
    const char *lf = (const char *)memchr(start, '\n', s->end - s->pos);
    if (lf != nullptr) {
        s->lf_at = s->base + (uint64_t)(lf - s->block);
        return 1;
    }
    if (s->at_eof)
        return 0;
    if (s->pos > 0 || s->end < READ_BLOCK_SIZE)
        return -1;
    if (s->src.kind != SOURCE_PLAIN)
        return 1;
    return line_feed_in_file(s->src.fd, s->base + s->end, &s->lf_at);
}

static size_t peeked(log_stream *s, size_t len, size_t raw, int ends_line)
{
    s->peeked = 1;
    s->peek_len = len;
    s->peek_raw = raw;
    s->peek_ends = ends_line;
    return len;
}

size_t stream_peek(log_stream *s, size_t max)
{
    if (s->peeked)
        return s->peek_len;
    if (s->state != STREAM_OPEN || s->refused)
        return 0;
    for (;;) {
        size_t avail = s->end - s->pos;
        if (avail == 0 && s->at_eof)
            return 0;
        size_t window = avail < max ? avail : max;
        char *start = s->block + s->pos;
        char *lf = (char *)memchr(start, '\n', window);
        if (lf != nullptr) {
            size_t len = (size_t)(lf - start) + 1, raw = len;
            if (len >= 2 && lf[-1] == '\r') {
                lf[-1] = '\n';  // the carriage return is not part of the line
                len--;
            }
            return peeked(s, len, raw, 1);
        }
        if (avail >= max) {  // a piece of a long line; the last one when the log ends with it
            int ahead = s->hold ? line_feed_ahead(s) : 1;
            if (ahead == 0)
                return 0;  // being written, perhaps: the next run reads it whole
            if (ahead > 0)
                return peeked(s, window, window, s->at_eof && window == avail);
        } else if (s->at_eof && avail > 0) {
            if (s->hold)
                return 0;  // being written, perhaps: the next run reads it whole
            return peeked(s, avail, avail, 1);
        }
        if (s->at_eof)
            return 0;
        refill(s);
    }
}

size_t stream_take(log_stream *s, const char **part)
{
    char *start = s->block + s->pos;
    size_t len = s->peek_len;
    s->peeked = 0;
    s->timed = 0;
    s->pos += s->peek_raw;
    s->lines += (uint64_t)s->peek_ends;
    s->last_off = (size_t)(start - s->block);
    s->last_len = len;
    s->last_raw = s->peek_raw;
    s->last_pending = 1;
    // The layout follows the lines that are read as lines: an oversized
    // line, dropped, changes nothing.
    if (s->layouts)
        s->part_layout = !s->mid_line && len != LOG_LINE_SIZE - 1
                             ? format_line_layout(&s->layout, start, len)
                             : 0;
    s->mid_line = !s->peek_ends;
    *part = start;
    return len;
}

size_t stream_read_part(log_stream *s, const char **part, size_t max)
{
    return stream_peek(s, max) > 0 ? stream_take(s, part) : 0;
}

size_t stream_fill_ahead(log_stream *s, const char **bytes)
{
    *bytes = s->block != nullptr ? s->block + s->pos : "";
    if (s->state != STREAM_OPEN || s->refused || s->block == nullptr)
        return 0;
    if (s->end < READ_BLOCK_SIZE && !s->at_eof)
        refill_to(s, READ_BLOCK_SIZE);
    *bytes = s->block + s->pos;
    return s->end - s->pos;
}

// The stream read from base on again: the block emptied and filled anew.
static void restart_block(log_stream *s, uint64_t base)
{
    s->pos = s->end = 0;
    s->at_eof = 0;
    s->base = base;
    s->lines = 0;
    s->lf_at = 0;
    s->mid_line = 0;
    s->peeked = 0;
    s->timed = 0;
    s->last_pending = 0;
    s->check = 0;
    s->check_len = 0;
}

// Nothing can be read: no memory for the block or the decoder, or the file
// cannot be read again. Told like a log that could not be read to its end.
static void cannot_read(log_stream *s)
{
    close_source(&s->src);
    s->src.damaged = 1;
    s->at_eof = 1;
    s->pos = s->end = 0;
    s->peeked = 0;
    s->state = STREAM_OPEN;
}

// The source and the block, for the fd read from its current offset.
static int open_bytes(log_stream *s)
{
    if (s->block == nullptr)
        s->block = (char *)malloc(READ_BLOCK_SIZE);
    // The reader keeps the file open: the source never closes it.
    if (s->block == nullptr || open_source(&s->src, s->fd, 0) != 0) {
        cannot_read(s);
        return 1;
    }
    s->state = STREAM_OPEN;
    return 0;
}

int stream_open(log_stream *s)
{
    if (s->state == STREAM_WAITING && lseek(s->fd, 0, SEEK_SET) != 0) {
        cannot_read(s);
        return 1;
    }
    restart_block(s, 0);
    if (open_bytes(s) != 0) {
        s->head_len = 0;
        return 1;
    }
    refill(s);
    s->head_len = s->end < sizeof s->head ? s->end : sizeof s->head;
    memcpy(s->head, s->block, s->head_len);
    return 0;
}

// The first kept position whose first bytes are the log's, or -1.
static int find_position(const log_stream *s)
{
    for (int i = 0; i < log_position_count; i++) {
        const log_position *p = &log_positions[i];
        if (p->fp_len <= s->head_len && text_check(s->head, p->fp_len) == p->fingerprint)
            return i;
    }
    return -1;
}

// 1 when the plain file has, right before p->bytes, the line p ends with.
static int line_before_matches(int fd, const log_position *p)
{
    char line[LOG_HEAD_MAX];
    size_t k = p->check_len;
    if (k == 0 || k > sizeof line || p->bytes < k ||
        pread(fd, line, k, (off_t)(p->bytes - k)) != (ssize_t)k)
        return 0;
    if (k >= 2 && line[k - 2] == '\r' && line[k - 1] == '\n') {
        line[k - 2] = '\n';  // as the stream hands it out
        k--;
    }
    return text_check(line, k) == p->check;
}

static void resumed_at(log_stream *s, int i)
{
    const log_position *p = &log_positions[i];
    s->matched = 1;
    s->from = *p;
    s->skipped = s->lines = p->lines;
    s->check = p->check;
    s->check_len = p->check_len;
    s->last_pending = 0;
    s->start = LOG_RESUMED;
}

// A log whose first bytes match a kept position goes on after it, when the
// line before it is still the one counted last; else it is new. A file that
// is shorter than the position (emptied and written anew, as copytruncate
// does) is new as well.
static void go_on(log_stream *s)
{
    int i = find_position(s);
    if (i < 0)
        return;
    const log_position *p = &log_positions[i];
    if (s->regular && s->src.kind == SOURCE_PLAIN) {
        if (s->size < p->bytes)
            return;
        if (!line_before_matches(s->fd, p) || seek_source(&s->src, p->bytes) != 0) {
            s->start = LOG_CHANGED;
            return;
        }
        restart_block(s, p->bytes);
        resumed_at(s, i);
        return;
    }
    // Compressed or piped: read up to the position, as the previous run did.
    const char *part;
    while (position(s) < p->bytes && stream_read_part(s, &part, LOG_LINE_SIZE - 1) > 0) {
    }
    note_last(s);
    if (position(s) == p->bytes && s->lines == p->lines && s->check == p->check &&
        s->check_len == p->check_len) {
        resumed_at(s, i);
        return;
    }
    if (s->regular && rewind_source(&s->src) == 0) {
        restart_block(s, 0);
        s->start = LOG_CHANGED;
        return;
    }
    s->skipped = s->lines;  // a pipe cannot go back: what it passed is lost
    s->start = LOG_CHANGED_LOST;
}

void stream_begin(log_stream *s)
{
    s->matched = 0;
    s->skipped = 0;
    s->start = LOG_NEW;
    s->refused = 0;
    go_on(s);
}

int stream_can_wait(const log_stream *s)
{
    return s->state == STREAM_OPEN && s->regular && !s->src.damaged && !s->mid_line &&
           !s->refused && (s->src.kind == SOURCE_PLAIN || position(s) <= REDECODE_MAX);
}

void stream_release(log_stream *s)
{
    s->consumed = stream_consumed(s);
    int damaged = s->src.damaged;
    close_source(&s->src);
    memset(&s->src, 0, sizeof s->src);
    s->src.damaged = damaged;  // told at the log's end
    free(s->block);
    s->block = nullptr;
}

void stream_put_aside(log_stream *s)
{
    note_last(s);
    uint64_t at = position(s);
    stream_release(s);
    s->base = at;
    s->pos = s->end = 0;
    s->at_eof = 0;
    s->peeked = 0;
    s->state = STREAM_ASIDE;
}

int stream_reopen(log_stream *s)
{
    uint64_t at = s->base;
    if (lseek(s->fd, 0, SEEK_SET) != 0) {
        cannot_read(s);
        return 1;
    }
    if (open_bytes(s) != 0)
        return 1;
    if (s->src.kind == SOURCE_PLAIN) {
        if (seek_source(&s->src, at) != 0) {
            cannot_read(s);
            return 1;
        }
        refill(s);
        return 0;
    }
    // Decoded again up to the place, the blocks before it passed over.
    s->base = 0;
    while (s->base + s->end < at && !s->at_eof) {
        s->pos = s->end;
        refill_to(s, READ_BLOCK_SIZE);
    }
    if (s->base + s->end < at) {
        cannot_read(s);
        s->base = at;
        return 1;
    }
    s->pos = (size_t)(at - s->base);
    if (s->end - s->pos < LINE_LOOKAHEAD)
        refill(s);
    return 0;
}

// The index of the kept position the log went on from, or -1. Looked for
// again, since the logs that ended meanwhile have moved the table's entries.
static int position_gone_on_from(const log_stream *s)
{
    const log_position *f = &s->from;
    for (int i = 0; s->matched && i < log_position_count; i++) {
        const log_position *p = &log_positions[i];
        if (p->fingerprint == f->fingerprint && p->fp_len == f->fp_len && p->bytes == f->bytes &&
            p->lines == f->lines && p->check == f->check && p->check_len == f->check_len)
            return i;
    }
    return -1;
}

// Keeps the position of the log read, replacing the one it went on from.
static void keep_position(log_stream *s)
{
    if (s->block != nullptr)
        note_last(s);
    uint64_t bytes = position(s);
    if (bytes == 0)
        return;
    log_position p = {};
    p.fp_len = (uint32_t)(s->head_len < bytes ? s->head_len : bytes);
    p.fingerprint = text_check(s->head, p.fp_len);
    p.bytes = bytes;
    p.lines = s->lines;
    p.check = s->check;
    p.check_len = s->check_len;
    str_copy(p.name, s->name);
    keep_log_position(&p, position_gone_on_from(s));
}

void stream_end(log_stream *s)
{
    if (s->state == STREAM_OPEN || s->state == STREAM_ASIDE) {
        if (!s->refused)
            keep_position(s);
        stream_release(s);
    }
    s->state = STREAM_ENDED;
}

uint64_t stream_consumed(const log_stream *s)
{
    return s->state == STREAM_OPEN && s->block != nullptr ? source_consumed(&s->src)
                                                           : s->consumed;
}
