// base/say.h -- console text leaves the program only through here.
// say_progress: standard output, only when verbose > 1.
// say_warning:  standard error, unless verbose is 0.
// say_error:    standard error, whatever verbose is (fatal start-up errors).
// say_out:      standard output, whatever verbose is.
// say_status:   standard error, only when verbose > 1: the progress line,
//               which is rewritten in place and shown only on a terminal.
#pragma once

#define SAY_FORMAT(a, b) __attribute__((format(printf, a, b)))

void say_progress(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_warning(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_error(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_out(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_status(const char *fmt, ...) SAY_FORMAT(1, 2);
// Writes len bytes as they are to standard error unless verbose is 0; used
// to echo log text that may hold any byte.
void say_warning_bytes(const char *text, unsigned long len);
