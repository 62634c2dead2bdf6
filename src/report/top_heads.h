// report/top_heads.h -- the frame rows shared by the top tables and the
// country table: table start, the "Top n of m" heading, the column headings
// and the table end. The texts taken (what, name_head) are catalogue texts,
// written as the pages carry them (page_text).
#pragma once

// Opens the table and writes the heading row "Top shown of total what"
// across colspan columns, each followed by the spacer row.
void write_top_heading(int colspan, unsigned long shown, unsigned long total,
                       const char *what);
// The column heading row: position, hits, then files and kilobytes when
// asked for, then the name column; followed by the spacer row.
void write_top_columns(int with_files, int with_xfer, const char *name_head);
// The spacer row and the end of the table.
void write_top_end();
