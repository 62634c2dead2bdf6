// base/say.cpp -- the one door for console text (see say.h).
#include "base/say.h"

#include <cstdarg>
#include <cstdio>

#include "base/settings.h"

charset_id say_charset = CHARSET_CP850;

const char *say_text(const char *catalogue_text) { return charset_text(catalogue_text, say_charset); }

static int status_shown;  // the status line stands at the end of the terminal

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

void say_progress(const char *fmt, ...)
{
    if (verbose <= 1)
        return;
    say_status_clear();
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stdout, fmt, ap);
    va_end(ap);
}

void say_warning(const char *fmt, ...)
{
    if (verbose == 0)
        return;
    say_status_clear();
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void say_error(const char *fmt, ...)
{
    say_status_clear();
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void say_out(const char *fmt, ...)
{
    say_status_clear();
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stdout, fmt, ap);
    va_end(ap);
}

void say_warning_bytes(const char *text, unsigned long len)
{
    if (verbose == 0)
        return;
    say_status_clear();
    fwrite(text, 1, len, stderr);
}
