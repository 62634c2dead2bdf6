// config/config.h -- the configuration file.
#pragma once

#include <cstdio>

enum {
    CONF_PART_SIZE = 4096,  // a line is read in parts of up to 4095 characters
    CONF_VALUE_SIZE = 132,  // a value holds at most 131 characters
};

// The ranges of the number settings, for the keywords and the options alike:
// the rows of a top table, the level of agent reduction (the threads have
// MAX_THREADS of base/settings.h).
enum { TOP_ROWS_MAX = 100000, MANGLE_MAX = 5 };

// Reads the file and applies each valid line at once; reports its own
// problems. 0 = read, 1 = it could not be read (not opened, or not to its
// end: the lines before that are applied).
int get_config(const char *fname);
// 1 when fname names a regular file that can be opened for reading (tried
// without waiting on a FIFO, and closed again), else 0.
int config_readable(const char *fname);
// Applies every line of an open stream; fname names it in messages. Leaves the
// stream open. Returns 0, or 1 when reading failed part-way (lines read before
// the failure are applied).
int read_config_lines(FILE *fp, const char *fname);
// Applies one line (without its line feed) as read from fname at line lineno.
void apply_config_line(const char *line, const char *fname, unsigned long lineno);
// A newly allocated copy of text, or null when memory is exhausted.
char *save_opt(const char *text);
// 0 with *n set when text is a whole decimal number from lo to hi (an
// optional sign, digits and nothing else); 1 otherwise, *n unchanged.
int read_number(const char *text, int lo, int hi, int *n);
