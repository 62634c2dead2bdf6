// base/say.h -- console text leaves the program only through here.
// say_progress: standard output, only when verbose > 1.
// say_warning:  standard error, unless verbose is 0.
// say_error:    standard error, whatever verbose is (fatal start-up errors).
// say_out:      standard output, whatever verbose is.
// say_status:   standard error, only when verbose > 1: the progress line,
//               which is rewritten in place and shown only on a terminal.
//               Any other text first clears it, so a message never lands
//               at the end of it.
// Catalogue texts among the arguments go through say_text, so that they show
// in the terminal's character set; every other argument (file names, names
// and text from the log) is passed as it is.
#pragma once

#include "base/charset.h"

#define SAY_FORMAT(a, b) __attribute__((format(printf, a, b)))

void say_progress(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_warning(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_error(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_out(const char *fmt, ...) SAY_FORMAT(1, 2);
// Draws the status line in place of the one shown; say_status_clear takes it away.
void say_status(const char *fmt, ...) SAY_FORMAT(1, 2);
void say_status_clear();
// Writes len bytes as they are to standard error unless verbose is 0; used
// to echo log text that may hold any byte.
void say_warning_bytes(const char *text, unsigned long len);

// The character set of catalogue texts on the console: code page 850, the
// catalogue's own bytes, until start-up sets it from the locale (UTF-8 or
// ISO 8859-1 where the locale says so).
extern charset_id say_charset;
// The catalogue text in say_charset.
const char *say_text(const char *catalogue_text);
