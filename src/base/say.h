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

// Messages about log records (a line cut or refused, a bad date): each kind,
// named by its catalogue text, is written at most SAY_RECORD_SHOWN times a
// run when verbose > 1, not at all when verbose is 1 and every time with
// debug_mode; the rest are counted, and say_record_summary says at the end
// of the run how many there were. Which are written is decided in log order:
// at once, or, for text kept in a sink, when the sinks are written out.
enum { SAY_RECORD_SHOWN = 10 };
// The log line this thread's record messages are about: its log's name (as
// the log reader gives it) and its number there. Set by whoever takes a line.
extern __thread const char *say_log;
extern __thread uint64_t say_line;
// Begins a message of the kind text: writes (as say_warning does) the text
// and " (log:line)" of say_log and say_line. Whatever the thread says until
// say_record_end (": " and the line's text with debug_mode, "\n") belongs
// to the message and is written with it or not at all.
void say_record(const char *text);
void say_record_end();
// For each kind of which some messages were not written, one line as
// say_warning writes it: "<kind>: N <in_all>, S <shown>" (or "<kind>: N
// <in_all>" when none was written).
void say_record_summary(const char *in_all, const char *shown);
// Forgets the counts: a new run.
void say_record_reset();

// The character set of catalogue texts on the console: code page 850, the
// catalogue's own bytes, until start-up sets it from the locale (UTF-8 or
// ISO 8859-1 where the locale says so).
extern charset_id say_charset;
// The catalogue text in say_charset.
const char *say_text(const char *catalogue_text);
