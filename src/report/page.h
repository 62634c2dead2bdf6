// report/page.h -- the frame every page shares: head, foot, time of generation.
#pragma once

#include <cstdio>
#include <ctime>

extern FILE *out_fp;          // the page being written
extern time_t now;            // set by cur_time
extern char timestamp[32];    // the time last formatted by cur_time
extern const char *const home_page;  // the program's home address, for the footer

// Formats the time of generation (SOURCE_DATE_EPOCH when set) into timestamp.
char *cur_time();
void write_html_head(const char *period);
void write_html_tail();
// Writes str to out_fp with & < > " replaced by entity references.
void write_html_escaped(const char *str);
