// input/reader.cpp -- the logs of a run read as one stream of lines (see
// reader.h). Lines are handed out as pointers into the block, so the
// per-line cost is a memchr for the line feed; a line that crosses the end
// of the block is moved to the block's start before the next read.
//
// A log is told from others by a check of its first bytes (up to 4096,
// decoded, so a log and its compressed copy are the same log), and the
// place where a previous run stopped by the bytes and lines read up to it
// and a check of the line that ends there, as read_part handed it out.
#include "input/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log_positions.h"
#include "base/text.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "input/source.h"

enum { READ_BLOCK_SIZE = 1 << 20 };  // bytes of the log read at a time

struct log_file {
    char *name;        // a copy of the name given; "STDIN" for standard input
    int fd;
    int regular;       // a regular file: it can seek and start again
    uint64_t size;     // its size when opened (0 for a pipe)
};

struct log_reader {
    log_file *logs;
    int n, cap;
    int cur;          // the current log, -1 before the first
    int started;      // src holds the current log
    int hold;         // hold back a last line without line feed of the last log
    log_source src;   // where the current log's bytes come from (plain or compressed)
    char *block;      // READ_BLOCK_SIZE bytes
    size_t pos;       // first byte not yet handed out
    size_t end;       // end of the bytes in the block
    int at_eof;       // the source has no more bytes
    uint64_t base;    // bytes of the log before block[0]
    uint64_t lines;   // lines of the log handed out or skipped
    uint64_t lf_at;   // a line feed found ahead of a long line's piece (log offset)
    // The last part handed out, whose check is taken before the block moves.
    size_t last_off, last_len, last_raw;
    int last_pending;
    uint64_t check;      // check of the last part
    uint32_t check_len;  // its length in the log
    char head[LOG_HEAD_MAX];
    size_t head_len;     // the log's first bytes
    int matched;         // index of the position the log went on from, or -1
    uint64_t skipped;
    int start;           // LOG_NEW, LOG_RESUMED, ...
    int refused;         // not of the run's format: nothing more is read, no position kept
    uint64_t done_bytes; // raw bytes of the logs finished
    uint64_t total_size; // raw bytes of all logs, when every one is a regular file
    int size_unknown;
};

static const char stdin_name[] = "STDIN";

log_reader *new_log_reader()
{
    log_reader *r = (log_reader *)calloc(1, sizeof *r);
    char *block = (char *)malloc(READ_BLOCK_SIZE);
    if (r == nullptr || block == nullptr) {
        free(r);
        free(block);
        return nullptr;
    }
    r->block = block;
    r->cur = -1;
    r->matched = -1;
    return r;
}

int add_log(log_reader *r, const char *name)
{
    if (r->n == r->cap) {
        int cap = r->cap ? r->cap * 2 : 4;
        log_file *grown = (log_file *)realloc(r->logs, (size_t)cap * sizeof *grown);
        if (grown == nullptr) {
            errno = ENOMEM;
            return 1;
        }
        r->logs = grown;
        r->cap = cap;
    }
    char *copy = strdup(name != nullptr ? name : stdin_name);
    if (copy == nullptr) {
        errno = ENOMEM;
        return 1;
    }
    int fd = name != nullptr ? open(name, O_RDONLY | O_CLOEXEC) : 0;
    if (fd < 0) {
        int e = errno;
        free(copy);
        errno = e;
        return 1;
    }
    struct stat st;
    log_file *f = &r->logs[r->n++];
    f->name = copy;
    f->fd = fd;
    f->regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    f->size = f->regular ? (uint64_t)st.st_size : 0;
    if (f->regular)
        r->total_size += f->size;
    else
        r->size_unknown = 1;
    return 0;
}

void hold_last_line(log_reader *r, int hold) { r->hold = hold; }

static uint64_t position(const log_reader *r) { return r->base + r->pos; }

// Takes the check of the last part while its bytes are still in the block.
static void note_last(log_reader *r)
{
    if (!r->last_pending)
        return;
    r->check = text_check(r->block + r->last_off, r->last_len);
    r->check_len = (uint32_t)r->last_raw;
    r->last_pending = 0;
}

// Moves the unread bytes to the block's start and reads more behind them,
// until at least enough bytes are unread, the block is full or the source
// ends.
static void refill_to(log_reader *r, size_t enough)
{
    note_last(r);
    size_t left = r->end - r->pos;
    if (left > 0 && r->pos > 0)
        memmove(r->block, r->block + r->pos, left);
    r->base += r->pos;
    r->pos = 0;
    r->end = left;
    while (r->end < READ_BLOCK_SIZE && !r->at_eof) {
        long n = read_source(&r->src, r->block + r->end, READ_BLOCK_SIZE - r->end);
        if (n <= 0) {
            r->at_eof = 1;
            break;
        }
        r->end += (size_t)n;
        if (r->end - r->pos >= enough)
            break;
    }
}

static void refill(log_reader *r) { refill_to(r, LINE_LOOKAHEAD); }

// Hands out len bytes at start, raw of them in the log; ends_line when they
// end a line (its line feed, or the end of the log).
static size_t hand_out(log_reader *r, const char **part, char *start, size_t len, size_t raw,
                       int ends_line)
{
    r->pos += raw;
    r->lines += (uint64_t)ends_line;
    r->last_off = (size_t)(start - r->block);
    r->last_len = len;
    r->last_raw = raw;
    r->last_pending = 1;
    *part = start;
    return len;
}

// 1 when a last line without its line feed is held back in the current log:
// the last one, when it is a regular file, which the server may still be
// writing. A pipe that has ended gives nothing more, so its last line is
// handed out: no later run could see it.
static int holding(const log_reader *r)
{
    return r->hold && r->cur == r->n - 1 && r->logs[r->cur].regular;
}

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
static int line_feed_ahead(log_reader *r)
{
    if (r->lf_at > position(r))
        return 1;  // found for an earlier piece of this line
    const char *start = r->block + r->pos;
    const char *lf = (const char *)memchr(start, '\n', r->end - r->pos);
    if (lf != nullptr) {
        r->lf_at = r->base + (uint64_t)(lf - r->block);
        return 1;
    }
    if (r->at_eof)
        return 0;
    if (r->pos > 0 || r->end < READ_BLOCK_SIZE)
        return -1;
    if (r->src.kind != SOURCE_PLAIN)
        return 1;
    return line_feed_in_file(r->src.fd, r->base + r->end, &r->lf_at);
}

size_t read_part(log_reader *r, const char **part, size_t max)
{
    if (!r->started || r->refused)
        return 0;
    for (;;) {
        size_t avail = r->end - r->pos;
        size_t window = avail < max ? avail : max;
        char *start = r->block + r->pos;
        char *lf = (char *)memchr(start, '\n', window);
        if (lf != nullptr) {
            size_t len = (size_t)(lf - start) + 1, raw = len;
            if (len >= 2 && lf[-1] == '\r') {
                lf[-1] = '\n';  // the carriage return is not part of the line
                len--;
            }
            return hand_out(r, part, start, len, raw, 1);
        }
        if (avail >= max) {  // a piece of a long line; the last one when the log ends with it
            int ahead = holding(r) ? line_feed_ahead(r) : 1;
            if (ahead == 0)
                return 0;  // being written, perhaps: the next run reads it whole
            if (ahead > 0)
                return hand_out(r, part, start, window, window, r->at_eof && window == avail);
        } else if (r->at_eof && avail > 0) {
            if (holding(r))
                return 0;  // being written, perhaps: the next run reads it whole
            return hand_out(r, part, start, avail, avail, 1);
        }
        if (r->at_eof)
            return 0;
        refill(r);
    }
}

size_t peek_ahead(const log_reader *r, const char **next, size_t max)
{
    size_t avail = r->end - r->pos;
    *next = r->block + r->pos;
    return avail < max ? avail : max;
}

size_t fill_ahead(log_reader *r, const char **bytes)
{
    *bytes = r->block + r->pos;
    if (!r->started || r->refused)
        return 0;
    if (r->end < READ_BLOCK_SIZE && !r->at_eof)
        refill_to(r, READ_BLOCK_SIZE);
    *bytes = r->block + r->pos;
    return r->end - r->pos;
}

int begin_log_lines(log_reader *r, log_refusal *why)
{
    format_log_start(r->head, r->head_len, position(r));
    const char *bytes, *failed;
    size_t len = fill_ahead(r, &bytes), failed_len;
    uint64_t number;
    if (probe_log_lines(bytes, len, &failed, &failed_len, &number))
        return 0;
    why->len = str_copy_span(why->line, sizeof why->line, failed, failed_len);
    if (why->len >= sizeof why->line)
        why->len = sizeof why->line - 1;
    why->number = r->lines + number;
    r->refused = 1;
    return 1;
}

// The current log read from its first byte again: the block emptied and filled anew.
static void restart_block(log_reader *r, uint64_t base)
{
    r->pos = r->end = 0;
    r->at_eof = 0;
    r->base = base;
    r->lines = 0;
    r->lf_at = 0;
    r->last_pending = 0;
    r->check = 0;
    r->check_len = 0;
}

// The first kept position whose first bytes are the log's, or -1.
static int find_position(const log_reader *r)
{
    for (int i = 0; i < log_position_count; i++) {
        const log_position *p = &log_positions[i];
        if (p->fp_len <= r->head_len && text_check(r->head, p->fp_len) == p->fingerprint)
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
        line[k - 2] = '\n';  // as read_part hands it out
        k--;
    }
    return text_check(line, k) == p->check;
}

static void resumed_at(log_reader *r, int i)
{
    const log_position *p = &log_positions[i];
    r->matched = i;
    r->skipped = r->lines = p->lines;
    r->check = p->check;
    r->check_len = p->check_len;
    r->last_pending = 0;
    r->start = LOG_RESUMED;
}

// A log whose first bytes match a kept position goes on after it, when the
// line before it is still the one counted last; else it is new. A file that
// is shorter than the position (emptied and written anew, as copytruncate
// does) is new as well.
static void go_on(log_reader *r)
{
    int i = find_position(r);
    if (i < 0)
        return;
    const log_position *p = &log_positions[i];
    const log_file *f = &r->logs[r->cur];
    if (f->regular && r->src.kind == SOURCE_PLAIN) {
        if (f->size < p->bytes)
            return;
        if (!line_before_matches(f->fd, p) || seek_source(&r->src, p->bytes) != 0) {
            r->start = LOG_CHANGED;
            return;
        }
        restart_block(r, p->bytes);
        resumed_at(r, i);
        return;
    }
    // Compressed or piped: read up to the position, as the previous run did.
    const char *part;
    while (position(r) < p->bytes && read_part(r, &part, LOG_LINE_SIZE - 1) > 0) {
    }
    note_last(r);
    if (position(r) == p->bytes && r->lines == p->lines && r->check == p->check &&
        r->check_len == p->check_len) {
        resumed_at(r, i);
        return;
    }
    if (f->regular && rewind_source(&r->src) == 0) {
        restart_block(r, 0);
        r->start = LOG_CHANGED;
        return;
    }
    r->skipped = r->lines;  // a pipe cannot go back: what it passed is lost
    r->start = LOG_CHANGED_LOST;
}

// Keeps the position of the log read, replacing the one it went on from.
static void keep_position(log_reader *r)
{
    note_last(r);
    uint64_t bytes = position(r);
    if (bytes == 0)
        return;
    log_position p = {};
    p.fp_len = (uint32_t)(r->head_len < bytes ? r->head_len : bytes);
    p.fingerprint = text_check(r->head, p.fp_len);
    p.bytes = bytes;
    p.lines = r->lines;
    p.check = r->check;
    p.check_len = r->check_len;
    str_copy(p.name, r->logs[r->cur].name);
    keep_log_position(&p, r->matched);
}

static void finish_log(log_reader *r)
{
    if (!r->started)
        return;
    if (!r->refused)
        keep_position(r);
    const log_file *f = &r->logs[r->cur];
    r->done_bytes += f->regular ? f->size : 0;
    close_source(&r->src);
    r->started = 0;
}

int next_log(log_reader *r)
{
    finish_log(r);
    if (r->cur + 1 >= r->n)
        return 0;
    r->cur++;
    const log_file *f = &r->logs[r->cur];
    r->matched = -1;
    r->skipped = 0;
    r->start = LOG_NEW;
    r->refused = 0;
    restart_block(r, 0);
    if (open_source(&r->src, f->fd, f->fd != 0) != 0) {
        close_source(&r->src);
        r->src.owns_fd = 0;  // closed
        r->src.damaged = 1;  // no memory for it: told like a log that could not be read
        r->started = 1;
        r->at_eof = 1;
        r->head_len = 0;
        return 1;
    }
    r->started = 1;
    refill(r);
    r->head_len = r->end < sizeof r->head ? r->end : sizeof r->head;
    memcpy(r->head, r->block, r->head_len);
    go_on(r);
    return 1;
}

int log_current(const log_reader *r) { return r->cur; }
const char *log_name(const log_reader *r) { return r->cur >= 0 ? r->logs[r->cur].name : ""; }
uint64_t log_skipped(const log_reader *r) { return r->skipped; }
uint64_t log_line_number(const log_reader *r) { return r->lines; }
int log_start(const log_reader *r) { return r->start; }
int log_damaged(const log_reader *r) { return r->started && r->src.damaged; }

void close_log(log_reader *r)
{
    if (r == nullptr)
        return;
    finish_log(r);
    for (int i = r->cur + 1; i < r->n; i++)
        if (r->logs[i].fd != 0)
            close(r->logs[i].fd);
    for (int i = 0; i < r->n; i++)
        free(r->logs[i].name);
    free(r->logs);
    free(r->block);
    free(r);
}

double log_progress(const log_reader *r)
{
    if (r->size_unknown || r->total_size == 0)
        return -1.0;
    uint64_t read = r->done_bytes + (r->started ? source_consumed(&r->src) : 0);
    return (double)read / (double)r->total_size;
}

uint64_t log_total_bytes(const log_reader *r) { return r->size_unknown ? 0 : r->total_size; }

log_reader *open_log(const char *name)
{
    log_reader *r = new_log_reader();
    if (r == nullptr)
        return nullptr;
    if (add_log(r, name) != 0) {
        close_log(r);
        return nullptr;
    }
    next_log(r);
    return r;
}
