// report/page.h -- the frame every page shares: head, foot, time of generation.
#pragma once

#include <cstdio>
#include <ctime>

#include "persist/safe_file.h"

extern FILE *out_fp;          // the page being written
extern time_t now;            // set by cur_time
extern char timestamp[32];    // the time last formatted by cur_time
extern const char *const home_page;  // the program's home address, for the footer

// Formats the time of generation (SOURCE_DATE_EPOCH when set) into timestamp.
char *cur_time();
// period is shown in the title and the heading; its catalogue parts (the
// month name, "Last 12 Months") are given through page_text.
void write_html_head(const char *period);
void write_html_tail();
// Writes str to out_fp with & < > " replaced by entity references.
void write_html_escaped(const char *str);
// The catalogue text as a page carries it: in UTF-8, the set every page
// declares in its head. Only catalogue texts go through here; names from the
// log and the user's own texts (title, HTML lines) are written as they are.
const char *page_text(const char *catalogue_text);
// A page, or its JSON copy, opened through sf (persist/safe_file): the
// stream, or null after the warning "Error: Unable to open file <shown>"
// (shown is the name, or how the message has always named it).
FILE *open_report_file(safe_file *sf, const char *name, const char *shown);
// Puts the file in place: 0, or 1 after the same warning.
int commit_report_file(safe_file *sf, const char *shown);
