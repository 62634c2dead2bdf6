// persist/fields.h -- reading the lines and numbers of the history and state files.
// Both files come from outside the program (a previous run, a hand edit, a
// damaged disk), so every line is read with a bound and every number into a
// wide temporary that the caller checks before storing it.
#pragma once

#include <cstddef>
#include <cstdio>

enum { FILE_LINE_SIZE = 4096 };  // a line of the history or the state file, terminator included

// Reads one line of fp into buf without its newline, at most cap-1 bytes,
// always terminated. The bytes of a longer line beyond that are dropped up to
// its newline, so the next call starts at the next line of the file. *cut
// tells that buf does not hold the whole line as text: it was longer, or it
// holds a NUL byte, where the text in buf seems to end. Returns 0, or 1 at
// the end of the file when nothing was read.
int read_line(FILE *fp, char *buf, size_t cap, int *cut);
// read_line, and *ended tells that a line feed ended the line (not the end
// of the file).
int read_line_ended(FILE *fp, char *buf, size_t cap, int *cut, int *ended);

// Results of the scanners below.
enum { SCAN_OK = 0, SCAN_NONE = 1, SCAN_RANGE = 2 };

// Reads a decimal whole number at *p (leading white space skipped, optional
// sign) and moves *p past it. SCAN_NONE when no digits are there, SCAN_RANGE
// when the number does not fit in long long; *p moves only on SCAN_OK.
int scan_wide(const char **p, long long *out);
// The same for a floating-point number; SCAN_RANGE also for infinities, NaN
// and numbers too small or too large for a double.
int scan_real(const char **p, double *out);

// 1 when nothing but white space is left at p.
int at_line_end(const char *p);

// A whole number as the state file's sections write it: digits only (no
// sign, no blank in front), then one blank, which *p moves past. 0 = read,
// 1 = not so written, or out of range: scan_count_field takes lo..hi,
// scan_amount_field an amount of bytes ("%.0f") that a double holds.
int scan_count_field(const char **p, long long lo, long long hi, long long *out);
int scan_amount_field(const char **p, double *out);
