// base/say.cpp -- the one door for console text (see say.h).
#include "base/say.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"

LINE_APART charset_id say_charset = CHARSET_CP850;

const char *say_text(const char *catalogue_text) { return charset_text(catalogue_text, say_charset); }

static int status_shown;  // the status line stands at the end of the terminal

__thread say_sink *say_into;
__thread uint64_t say_key;
__thread const char *say_log;
__thread uint64_t say_line;

// The message about a log record being said (say_record), and whether it is
// left unwritten; a new piece of kept text begins with each such message.
static __thread const char *record_kind;
static __thread int record_hidden, record_fresh;

// How many messages of each kind about log records there were in the run,
// and how many of them were written, in the order the kinds first came.
enum { RECORD_KINDS = 32 };
struct record_count {
    const char *kind;
    uint64_t count, shown;
};
static record_count record_counts[RECORD_KINDS];
static int record_kinds;

enum { TO_STDOUT, TO_STDERR };

// A piece of kept text: its key, its stream, then len bytes; of a message
// about a log record, the kind (a whole message, one piece), else null.
struct say_piece {
    uint64_t key;
    uint32_t len;
    uint32_t stream;
    const char *kind;
};

// Room for more bytes at the end of the sink; 0 = room, 1 = no memory.
static int sink_room(say_sink *s, size_t more)
{
    if (s->len + more <= s->cap)
        return 0;
    size_t cap = s->cap ? s->cap : 4096;
    while (cap < s->len + more)
        cap *= 2;
    char *grown = (char *)realloc(s->buf, cap);
    if (grown == nullptr)
        return 1;
    s->buf = grown;
    s->cap = cap;
    return 0;
}

// The offset of the last piece of the sink when it has this key and stream,
// so that the parts of one message (several calls) make one piece; else of
// a new piece. (size_t)-1 when memory is exhausted: the text is lost, not
// written elsewhere. Pieces lie unaligned: their heads are copied, never
// read in place.
static size_t piece_for(say_sink *s, int stream, size_t more)
{
    say_piece head;
    size_t last = s->last - 1;
    if (s->last != 0 && last >= s->done && !record_fresh) {
        memcpy(&head, s->buf + last, sizeof head);
        if (head.key == say_key && head.stream == (uint32_t)stream && head.kind == record_kind &&
            last + sizeof head + head.len == s->len)
            return sink_room(s, more) == 0 ? last : (size_t)-1;
    }
    if (sink_room(s, sizeof head + more) != 0)
        return (size_t)-1;
    record_fresh = 0;
    head = {say_key, 0, (uint32_t)stream, record_kind};
    size_t at = s->len;
    memcpy(s->buf + at, &head, sizeof head);
    s->len += sizeof head;
    s->last = at + 1;
    return at;
}

static void keep_bytes(int stream, const char *text, size_t n)
{
    say_sink *s = say_into;
    size_t at = piece_for(s, stream, n);
    if (at == (size_t)-1)
        return;
    memcpy(s->buf + s->len, text, n);
    s->len += n;
    say_piece head;
    memcpy(&head, s->buf + at, sizeof head);
    head.len += (uint32_t)n;
    memcpy(s->buf + at, &head, sizeof head);
}

static void keep_text(int stream, const char *fmt, va_list ap)
{
    char small[512];
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(small, sizeof small, fmt, ap);
    if (n < 0) {
        va_end(again);
        return;
    }
    if ((size_t)n < sizeof small) {
        keep_bytes(stream, small, (size_t)n);
    } else {
        char *big = (char *)malloc((size_t)n + 1);
        if (big != nullptr) {
            vsnprintf(big, (size_t)n + 1, fmt, again);
            keep_bytes(stream, big, (size_t)n);
            free(big);
        }
    }
    va_end(again);
}

void say_sink_clear(say_sink *s) { s->len = s->done = s->last = 0; }

void say_sink_free(say_sink *s)
{
    free(s->buf);
    *s = say_sink{};
}

// The count of the kind, which is added when it is new (a kind past the
// table's room is counted with none: written, never summed up).
static record_count *count_of(const char *kind)
{
    for (int i = 0; i < record_kinds; i++)
        if (record_counts[i].kind == kind)
            return &record_counts[i];
    if (record_kinds == RECORD_KINDS)
        return nullptr;
    record_counts[record_kinds] = record_count{kind, 0, 0};
    return &record_counts[record_kinds++];
}

// Counts one more message of the kind; 1 when it is to be written: all of
// them with debug_mode, else the first SAY_RECORD_SHOWN when verbose > 1,
// none when it is 1 (the run's end says how many), none when it is 0.
static int count_record(const char *kind)
{
    record_count *c = count_of(kind);
    if (c == nullptr)
        return verbose != 0;
    c->count++;
    int show = verbose != 0 && (debug_mode || (verbose > 1 && c->count <= SAY_RECORD_SHOWN));
    if (show)
        c->shown++;
    return show;
}

void say_sinks_flush(say_sink *const *sinks, int n, uint64_t limit)
{
    for (;;) {
        int best = -1;
        say_piece head = {}, best_head = {};
        for (int i = 0; i < n; i++) {
            const say_sink *s = sinks[i];
            if (s == nullptr || s->done >= s->len)
                continue;
            memcpy(&head, s->buf + s->done, sizeof head);
            if (head.key < limit && (best < 0 || head.key < best_head.key)) {
                best = i;
                best_head = head;
            }
        }
        if (best < 0)
            return;
        say_sink *s = sinks[best];
        if (best_head.kind == nullptr || count_record(best_head.kind)) {
            say_status_clear();
            fwrite(s->buf + s->done + sizeof best_head, 1, best_head.len,
                   best_head.stream == TO_STDOUT ? stdout : stderr);
        }
        s->done += sizeof best_head + best_head.len;
        if (s->done == s->len)
            say_sink_clear(s);
    }
}

void say_status_clear()
{
    if (status_shown)
        fputs("\r\033[K", stderr);
    status_shown = 0;
}

void say_status(const char *fmt, ...)
{
    if (verbose <= 1)
        return;
    fflush(stdout);  // what stdout holds goes out before the line, not into it
    va_list ap;
    va_start(ap, fmt);
    fputc('\r', stderr);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    status_shown = 1;
}

// Writes the text to its stream, or keeps it while the thread's sink is set.
static void say_to(int stream, const char *fmt, va_list ap)
{
    if (record_hidden)
        return;
    if (say_into != nullptr) {
        keep_text(stream, fmt, ap);
        return;
    }
    say_status_clear();
    vfprintf(stream == TO_STDOUT ? stdout : stderr, fmt, ap);
}

void say_progress(const char *fmt, ...)
{
    if (verbose <= 1)
        return;
    va_list ap;
    va_start(ap, fmt);
    say_to(TO_STDOUT, fmt, ap);
    va_end(ap);
}

void say_warning(const char *fmt, ...)
{
    if (verbose == 0)
        return;
    va_list ap;
    va_start(ap, fmt);
    say_to(TO_STDERR, fmt, ap);
    va_end(ap);
}

void say_error(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    say_to(TO_STDERR, fmt, ap);
    va_end(ap);
}

void say_out(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    say_to(TO_STDOUT, fmt, ap);
    va_end(ap);
}

void say_warning_bytes(const char *text, unsigned long len)
{
    if (verbose == 0 || record_hidden)
        return;
    if (say_into != nullptr) {
        keep_bytes(TO_STDERR, text, len);
        return;
    }
    say_status_clear();
    fwrite(text, 1, len, stderr);
}

void say_record(const char *text)
{
    record_kind = text;
    if (say_into != nullptr)
        record_fresh = 1;  // written or not when the sink is written out, in log order
    else
        record_hidden = !count_record(text);
    say_warning("%s (%s:%llu)", say_text(text), say_log != nullptr ? say_log : "",
                (unsigned long long)say_line);
}

void say_record_end()
{
    record_kind = nullptr;
    record_hidden = 0;
    record_fresh = 0;
}

void say_record_summary(const char *in_all, const char *shown)
{
    for (int i = 0; i < record_kinds; i++) {
        const record_count *c = &record_counts[i];
        if (c->count == c->shown)
            continue;
        if (c->shown != 0)
            say_warning("%s: %llu %s, %llu %s\n", say_text(c->kind), (unsigned long long)c->count,
                        say_text(in_all), (unsigned long long)c->shown, say_text(shown));
        else
            say_warning("%s: %llu %s\n", say_text(c->kind), (unsigned long long)c->count,
                        say_text(in_all));
    }
}

void say_record_reset() { record_kinds = 0; }
