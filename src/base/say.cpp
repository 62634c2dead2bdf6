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

enum { TO_STDOUT, TO_STDERR };

// A piece of kept text: its key, its stream, then len bytes.
struct say_piece {
    uint64_t key;
    uint32_t len;
    uint32_t stream;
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
    if (s->last != 0 && last >= s->done) {
        memcpy(&head, s->buf + last, sizeof head);
        if (head.key == say_key && head.stream == (uint32_t)stream &&
            last + sizeof head + head.len == s->len)
            return sink_room(s, more) == 0 ? last : (size_t)-1;
    }
    if (sink_room(s, sizeof head + more) != 0)
        return (size_t)-1;
    head = {say_key, 0, (uint32_t)stream};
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
        say_status_clear();
        fwrite(s->buf + s->done + sizeof best_head, 1, best_head.len,
               best_head.stream == TO_STDOUT ? stdout : stderr);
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
    if (verbose == 0)
        return;
    if (say_into != nullptr) {
        keep_bytes(TO_STDERR, text, len);
        return;
    }
    say_status_clear();
    fwrite(text, 1, len, stderr);
}
