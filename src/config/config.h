// config/config.h -- the configuration file.
#pragma once

#include <cstdio>

enum {
    CONF_PART_SIZE = 4096,  // a line is read in parts of up to 4095 characters
    CONF_VALUE_SIZE = 132,  // a value holds at most 131 characters
};

// Reads the file and applies each valid line at once; reports its own problems.
void get_config(const char *fname);
// Applies every line of an open stream; fname names it in messages. Leaves the
// stream open. Returns 0, or 1 when reading failed part-way (lines read before
// the failure are applied).
int read_config_lines(FILE *fp, const char *fname);
// Applies one line (without its line feed) as read from fname at line lineno.
void apply_config_line(const char *line, const char *fname, unsigned long lineno);
// A newly allocated copy of text, or null when memory is exhausted.
char *save_opt(const char *text);
