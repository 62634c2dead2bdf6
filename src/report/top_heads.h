// report/top_heads.h -- the rows and cells shared by the top tables and the
// country table: table start, the "Top n of m" heading, the column headings,
// the cells of a row's figures, the referrers and the table end. The texts
// taken (what, name_head, second_head) are catalogue texts, written as the
// pages carry them (page_text).
#pragma once

#include <cstdint>

// Opens the table and writes the heading row "Top shown of total what"
// across colspan columns, each followed by the spacer row. shown is rows,
// the rows listed, but never more than total: group entries fill slots
// without being counted among the distinct entries.
void write_top_heading(int colspan, unsigned long rows, unsigned long total,
                       const char *what);
// The column heading row: position, hits, then files and kilobytes when
// asked for, then the name column and, when given, a second one; followed
// by the spacer row.
void write_top_columns(int with_files, int with_xfer, const char *name_head,
                       const char *second_head = nullptr);
// The spacer row and the end of the table.
void write_top_end();

// Row cells of the position and the hits with their share of the month's,
// then the opening of the name cell.
void write_hit_cells(int pos, uint32_t count);
// The same with files and kilobytes after the hits, each with its share;
// the share of the bytes, xfer_share, is the caller's (the country table
// takes it in single precision).
void write_share_cells(int pos, uint32_t count, uint32_t files, double xfer, double xfer_share);
// The end of the name cell that those open, and of the row.
void write_name_end();
// A referrer, escaped: a link to itself when it is a web or ftp address,
// else text (so the direct requests, "- (Direct Request)", stay text, and
// other schemes, javascript: or data:, never become live links).
void write_referrer(const char *ref);
// 1 when a referrer may be written as a link: a web or ftp address.
int is_link_scheme(const char *s);
