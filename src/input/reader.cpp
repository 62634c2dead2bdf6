// input/reader.cpp -- the logs of a run read as one stream of lines in time
// order (see reader.h); each log's bytes and parts are its stream's
// (log_stream.h).
//
// The merge: every log begun has its next line found and dated (a line of a
// log that waits stays in its block until it is due). The current log hands
// out its lines as long as each is older than the next line of its rival,
// the log whose next line is the oldest of the others (or as old, when the
// current log is named first); then the rival becomes the current log. Only
// the current log's lines are dated as they come, and only while another
// log is left. Too many logs open at once would hold a block and a decoder
// each: past LOGS_OPEN_MAX, the log that waits for the latest line is put
// aside and opened again when its line is due.
#include "input/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "input/formats.h"
#include "input/log_stream.h"

enum { LOGS_OPEN_MAX = 32 };

struct log_reader {
    log_stream *logs;
    int n, cap;
    int hold;          // a last line without line feed waits (in every regular log)
    int cur;           // the log of the last step or part, -1 before the first
    int step;          // the last step taken
    int visited;       // logs opened in the order named, so far
    int begun_untold;  // the first log is begun, its LOG_BEGINS not yet given
    int left;          // logs not ended
    int rival;         // the log whose next line the current one's must not pass, -1 for none
    uint64_t done_bytes;  // raw bytes of the logs ended
    uint64_t total_size;  // raw bytes of all logs, when every one is a regular file
    int size_unknown;
};

enum { PART_MAX = LOG_LINE_SIZE - 1 };

static const char stdin_name[] = "STDIN";

log_reader *new_log_reader()
{
    log_reader *r = (log_reader *)calloc(1, sizeof *r);
    if (r == nullptr)
        return nullptr;
    r->cur = -1;
    r->rival = -1;
    return r;
}

int add_log(log_reader *r, const char *name)
{
    if (r->n == r->cap) {
        int cap = r->cap ? r->cap * 2 : 4;
        log_stream *grown = (log_stream *)realloc(r->logs, (size_t)cap * sizeof *grown);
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
    log_stream *s = &r->logs[r->n++];
    memset(s, 0, sizeof *s);
    s->name = copy;
    s->fd = fd;
    s->regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    s->size = s->regular ? (uint64_t)st.st_size : 0;
    s->state = STREAM_UNREAD;
    s->after = -1;
    s->hold = r->hold && s->regular;
    if (s->regular)
        r->total_size += s->size;
    else
        r->size_unknown = 1;
    r->left++;
    return 0;
}

void hold_last_line(log_reader *r, int hold)
{
    r->hold = hold;
    for (int i = 0; i < r->n; i++)
        r->logs[i].hold = hold && r->logs[i].regular;
}

// ---------------------------------------------------------------- the order of lines

// 1 when the next line of log a comes before that of log b.
static int comes_before(const log_reader *r, int a, int b)
{
    const log_stream *x = &r->logs[a], *y = &r->logs[b];
    return x->next_time < y->next_time || (x->next_time == y->next_time && a < b);
}

static int has_next(const log_stream *s)
{
    return s->state == STREAM_OPEN || s->state == STREAM_ASIDE;
}

// The log whose next line comes first, but for log but (-1 for none); -1
// when there is none.
static int first_log_but(const log_reader *r, int but)
{
    int best = -1;
    for (int i = 0; i < r->n; i++)
        if (i != but && has_next(&r->logs[i]) && (best < 0 || comes_before(r, i, best)))
            best = i;
    return best;
}

// The next part of the log, found, and when it begins a line, dated: by its
// time, or the time of the line before it in the log when it has none.
static size_t next_part_of(log_stream *s)
{
    size_t len = stream_peek(s, PART_MAX);
    if (len > 0 && !s->timed) {
        int64_t t;
        const char *line = s->block + s->pos;
        s->next_time = !s->mid_line && len < PART_MAX && line_time(line, len, s->layout, &t)
                           ? t
                           : s->last_time;
        s->timed = 1;
    }
    return len;
}

// Room for one log more to be open: while too many are, the one that waits
// for the latest line (but keep) is put aside, when it can be.
static void make_room(log_reader *r, int keep)
{
    for (;;) {
        int open = 0, latest = -1;
        for (int i = 0; i < r->n; i++) {
            const log_stream *s = &r->logs[i];
            if (s->state != STREAM_OPEN)
                continue;
            open++;
            if (i != keep && stream_can_wait(s) && s->timed &&
                (latest < 0 || comes_before(r, latest, i)))
                latest = i;
        }
        if (open < LOGS_OPEN_MAX || latest < 0)
            return;
        stream_put_aside(&r->logs[latest]);
    }
}

// Makes log i the current one, opened again when it was put aside, and
// finds its rival.
static void take_turn(log_reader *r, int i)
{
    log_stream *s = &r->logs[i];
    if (s->state == STREAM_ASIDE) {
        make_room(r, i);
        stream_reopen(s);
    }
    r->cur = i;
    r->rival = r->left > 1 ? first_log_but(r, i) : -1;
}

size_t read_part(log_reader *r, const char **part)
{
    if (r->cur < 0)
        return 0;
    log_stream *s = &r->logs[r->cur];
    if (r->rival < 0 || s->mid_line)
        return stream_read_part(s, part, PART_MAX);
    for (;;) {
        if (next_part_of(s) == 0)
            return 0;  // the log ends: its step comes next
        if (comes_before(r, r->rival, r->cur)) {
            take_turn(r, r->rival);
            s = &r->logs[r->cur];
            continue;
        }
        s->last_time = s->next_time;
        return stream_take(s, part);
    }
}

size_t peek_ahead(const log_reader *r, const char **next, size_t max)
{
    const log_stream *s = r->cur >= 0 ? &r->logs[r->cur] : nullptr;
    if (s == nullptr || s->block == nullptr) {
        *next = "";
        return 0;
    }
    size_t avail = s->end - s->pos;
    *next = s->block + s->pos;
    return avail < max ? avail : max;
}

// ---------------------------------------------------------------- the steps

// The log named before log i that i goes on from: the last one whose first
// bytes begin i's (the same log named again, or a shorter copy of it), or -1.
static int same_log_before(const log_reader *r, int i)
{
    const log_stream *s = &r->logs[i];
    for (int j = i - 1; j >= 0; j--) {
        const log_stream *o = &r->logs[j];
        if (o->head_len > 0 && o->head_len <= s->head_len &&
            memcmp(o->head, s->head, o->head_len) == 0)
            return j;
    }
    return -1;
}

static int begins(log_reader *r, int i)
{
    log_stream *s = &r->logs[i];
    stream_begin(s);
    s->last_time = INT64_MIN;  // its lines before the first dated one come first
    s->timed = 0;
    r->cur = i;
    r->rival = -1;
    return r->step = LOG_BEGINS;
}

// Opens log i, the next in the order named: it begins, or, when it goes on
// from a log before it that has not ended, waits for that one (its stream
// freed until then). 1 when it begins.
static int visit(log_reader *r, int i)
{
    log_stream *s = &r->logs[i];
    make_room(r, -1);
    stream_open(s);
    int after = s->regular ? same_log_before(r, i) : -1;
    if (after >= 0 && r->logs[after].state != STREAM_ENDED) {
        stream_release(s);
        s->state = STREAM_WAITING;
        s->after = after;
        return 0;
    }
    return begins(r, i);
}

static int ends(log_reader *r, int i)
{
    log_stream *s = &r->logs[i];
    stream_end(s);
    r->done_bytes += s->regular ? s->size : 0;
    r->left--;
    r->cur = i;
    r->rival = -1;
    return r->step = LOG_ENDS;
}

int next_log_step(log_reader *r)
{
    if (r->begun_untold) {
        r->begun_untold = 0;
        return r->step = LOG_BEGINS;
    }
    // The current log ends when nothing more is to be read of it (a log
    // just begun is looked at first).
    if (r->cur >= 0 && r->logs[r->cur].state == STREAM_OPEN && next_part_of(&r->logs[r->cur]) == 0)
        return ends(r, r->cur);
    for (int i = 0; i < r->n; i++) {
        log_stream *s = &r->logs[i];
        if (s->state == STREAM_WAITING && r->logs[s->after].state == STREAM_ENDED) {
            make_room(r, -1);
            stream_open(s);
            return begins(r, i);
        }
    }
    while (r->visited < r->n)
        if (visit(r, r->visited++))
            return r->step;
    int first = first_log_but(r, -1);
    if (first < 0) {
        r->cur = -1;
        return r->step = LOGS_DONE;
    }
    take_turn(r, first);
    return r->step = LOG_LINES;
}

size_t first_log_bytes(log_reader *r, const char **bytes)
{
    *bytes = "";
    if (r->visited == 0 && r->n > 0 && visit(r, r->visited++))
        r->begun_untold = 1;
    return r->cur >= 0 ? stream_fill_ahead(&r->logs[r->cur], bytes) : 0;
}

int begin_log_lines(log_reader *r, log_refusal *why)
{
    log_stream *s = &r->logs[r->cur];
    s->layouts = format_has_layouts();
    format_log_start(&s->layout, s->head, s->head_len, stream_position(s));
    s->part_layout = 0;
    const char *bytes, *failed;
    size_t len = stream_fill_ahead(s, &bytes), failed_len;
    uint64_t number;
    if (probe_log_lines(bytes, len, &failed, &failed_len, &number))
        return 0;
    why->len = str_copy_span(why->line, sizeof why->line, failed, failed_len);
    if (why->len >= sizeof why->line)
        why->len = sizeof why->line - 1;
    why->number = s->lines + number;
    s->refused = 1;
    return 1;
}

// ---------------------------------------------------------------- what is known

static const log_stream *current(const log_reader *r)
{
    return r->cur >= 0 ? &r->logs[r->cur] : nullptr;
}

int log_part_layout(const log_reader *r) { return current(r) ? current(r)->part_layout : 0; }
int log_layout(const log_reader *r) { return current(r) ? current(r)->layout : 0; }
int log_current(const log_reader *r) { return r->cur; }
const char *log_name(const log_reader *r) { return current(r) ? current(r)->name : ""; }
const char *log_name_at(const log_reader *r, int i)
{
    return r != nullptr && i >= 0 && i < r->n ? r->logs[i].name : "";
}
uint64_t log_skipped(const log_reader *r) { return current(r) ? current(r)->skipped : 0; }
uint64_t log_line_number(const log_reader *r) { return current(r) ? current(r)->lines : 0; }
uint64_t log_part_line(const log_reader *r)
{
    const log_stream *s = current(r);
    return s == nullptr ? 0 : s->lines + (s->mid_line ? 1 : 0);
}
int log_start(const log_reader *r) { return current(r) ? current(r)->start : LOG_NEW; }
int log_damaged(const log_reader *r)
{
    const log_stream *s = current(r);
    return s != nullptr && s->state != STREAM_UNREAD && s->src.damaged;
}

void close_log(log_reader *r)
{
    if (r == nullptr)
        return;
    for (int i = 0; i < r->n; i++) {
        log_stream *s = &r->logs[i];
        if (s->state == STREAM_OPEN || s->state == STREAM_ASIDE)
            stream_end(s);
        else if (s->state == STREAM_WAITING)
            stream_release(s);
        if (s->fd != 0)
            close(s->fd);
        free(s->name);
    }
    free(r->logs);
    free(r);
}

double log_progress(const log_reader *r)
{
    if (r->size_unknown || r->total_size == 0)
        return -1.0;
    uint64_t read = r->done_bytes;
    for (int i = 0; i < r->n; i++)
        if (has_next(&r->logs[i]))
            read += stream_consumed(&r->logs[i]);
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
    const char *bytes;
    first_log_bytes(r, &bytes);
    return r;
}
