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
//
// Text kept back: a thread of the threaded record path must not write to the
// console while the main thread does, and its text must come out where one
// thread would have written it. While a thread's say_into is set, every
// say_ function above (but say_status) keeps its text in that sink under
// the key say_key instead of writing it, after the same test of verbose;
// the main thread later writes the sinks out with say_sinks_flush, merged in
// the order of their keys.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Texts kept under their keys, in the order they were said. The keys of one
// sink never go down; an empty sink is all zero.
struct say_sink {
    char *buf;    // the pieces, each a say_piece and its bytes
    size_t len, cap;
    size_t done;  // the pieces before this offset have been written out
    size_t last;  // 1 + the offset of the last piece, 0 for none
};
extern __thread say_sink *say_into;
extern __thread uint64_t say_key;
// Writes out the pieces of the n sinks whose keys are below limit, all of
// them in the order of their keys (of equal keys, the sink named first
// first); the sinks keep what is left.
void say_sinks_flush(say_sink *const *sinks, int n, uint64_t limit);
// Forgets what a sink holds (its memory is kept for the next use).
void say_sink_clear(say_sink *s);
void say_sink_free(say_sink *s);

// The character set of catalogue texts on the console: code page 850, the
// catalogue's own bytes, until start-up sets it from the locale (UTF-8 or
// ISO 8859-1 where the locale says so).
extern charset_id say_charset;
// The catalogue text in say_charset.
const char *say_text(const char *catalogue_text);
