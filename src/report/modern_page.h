// report/modern_page.h -- the frame and the parts every modern page shares
// (ReportStyle modern): an HTML5 page in UTF-8 with its language, a
// viewport and its style sheet inside (modern_style.cpp), no script; a
// header with the title, the period and the time of generation, a bar of
// links, the sections in a grid that is one column on a phone and two on
// a wide screen, and a footer. Catalogue texts and names go out through
// write_html_text (well-formed UTF-8, escaped); the title and the HTML
// lines the user gave are written as given, as on the classic pages.
// Everything goes to out_fp.
#pragma once

#include <cstdint>

#include "report/numbers.h"

// The document up to the end of the header: head (with a link to json_name
// as its JSON copy, when not null), the user's HTMLHead lines or the body
// tag, the heading with the title and period, HTMLPost.
void modern_open(const char *period, const char *json_name);
// The end of <main>, the footer with the HTMLTail lines, the document's end.
void modern_close();
// The bar of links: modern_links_open, one modern_link each, modern_links_close.
void modern_links_open();
void modern_link(const char *anchor, const char *catalogue_text);
void modern_links_close();
// A section with its id, wide (the whole width of the grid) or not; the
// heading's text follows, then modern_heading_end.
void modern_section_open(const char *anchor, int wide);
void modern_heading_end();
// A section whose heading is a catalogue text, the month and the year
// ("Daily Statistics for May 2015"), ended.
void modern_month_heading(const char *anchor, int wide, const char *catalogue_text);
void modern_section_close();
// A table in a box of its own that scrolls sideways when the table is
// wider than the screen, named by the section's heading.
void modern_table_open(const char *anchor);
void modern_table_close();
// Cells. A column heading of a measure carries the colour of its series in
// the graphs (series: "hits", "files", "sites", "traffic", or null).
void head_cell(const char *catalogue_text, const char *series, int colspan = 1);
void head_text_cell(const char *catalogue_text);  // a column of names, aligned left
void count_cell(unsigned long long v);
void share_cell(double v, double total);
void size_cell(double bytes);
// A name from the log: bold for a group entry (when highlighting is on).
void name_cell_open();
void name_cell_close();
// A row; a group entry's is shaded while shading is on.
void row_open(int group);
void row_close();
// Catalogue text, converted to UTF-8 and escaped.
void put_text(const char *catalogue_text);
