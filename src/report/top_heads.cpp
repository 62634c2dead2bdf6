// report/top_heads.cpp -- the frame rows shared by the top tables and the
// country table. Everything goes to out_fp.
#include "report/top_heads.h"

#include <cstdio>
#include <strings.h>

#include "lang/lang.h"
#include "report/month_page.h"
#include "report/page.h"
#include "tally/counters.h"

// Writes the HTML pieces from which a classic top table is put together, straight to out_fp. A
// caller opens the table with write_top_heading, adds write_top_columns, then for each row starts
// the TR itself, calls a cell writer, writes the name and calls write_name_end. write_top_end
// closes the table. Tags opened by one function are closed by another, so the order of calls
// matters.
static void write_spacer() { fputs("<TR><TH HEIGHT=4></TH></TR>\n", out_fp); }

void write_top_heading(int colspan, unsigned long rows, unsigned long total,
                       const char *what)
{
    // With 12 rows filled, 2 of them groups, and a total of 10, the heading says 10 of 10 though
    // the caller still lists 12.
    unsigned long shown = rows < total ? rows : total;
    fputs("<TABLE WIDTH=510 BORDER=2 CELLSPACING=1 CELLPADDING=1>\n", out_fp);
    write_spacer();
    fprintf(out_fp, "<TR><TH BGCOLOR=\"%s\" ALIGN=CENTER COLSPAN=%d>%s %lu %s %lu %s</TH></TR>\n",
            "#C0C0C0", colspan, page_text(msg_top_top), shown, page_text(msg_top_of), total, page_text(what));
    write_spacer();
}

// Spans two columns because each figure cell is followed by a cell with its percentage.
static void write_pair_head(const char *colour, const char *text)
{
    fprintf(out_fp, "<TH BGCOLOR=\"%s\" ALIGN=center COLSPAN=2><FONT SIZE=\"-1\">%s</FONT></TH>\n",
            colour, page_text(text));
}

// The heading of a name column; end closes the row after the last one.
static void write_name_head(const char *text, const char *end)
{
    fprintf(out_fp, "<TH BGCOLOR=\"%s\" ALIGN=center><FONT SIZE=\"-1\">%s</FONT></TH>%s\n",
            "#00E0FF", page_text(text), end);
}

// The columns written must add up to the colspan given to write_top_heading: one for the position,
// two for each figure, one for each name. The sites table has 1 + 3 * 2 + 1 = 8, the referrers 1 +
// 2 + 1 = 4.
void write_top_columns(int with_files, int with_xfer, const char *name_head,
                       const char *second_head)
{
    fprintf(out_fp, "<TR><TH BGCOLOR=\"%s\" ALIGN=center><FONT SIZE=\"-1\">#</FONT></TH>\n",
            "#C0C0C0");
    write_pair_head("#008040", msg_h_hits);
    if (with_files)
        write_pair_head("#0080FF", msg_h_files);
    if (with_xfer)
        write_pair_head("#FF0000", msg_h_xfer);
    // Exactly one name heading closes the row: this one when it stands alone, otherwise the
    // second.
    write_name_head(name_head, second_head != nullptr ? "" : "</TR>");
    if (second_head != nullptr)
        write_name_head(second_head, "</TR>");
    write_spacer();
}

void write_top_end()
{
    write_spacer();
    fputs("</TABLE>\n<P>\n", out_fp);
}

// Leaves the name cell and its FONT open, so the name must follow and then write_name_end. With 25
// hits of 200 the share reads 12.50%.
void write_hit_cells(int pos, uint32_t count)
{
    fprintf(out_fp,
            "<TD ALIGN=center><FONT SIZE=\"-1\"><B>%d</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n"
            "<TD ALIGN=left><FONT SIZE=\"-1\">",
            pos, (unsigned long)count, pct(count, t_hit));
}

// Hits are shared against t_hit and files against t_file. xfer comes in bytes and is shown in
// whole kilobytes, so 2048 gives 2.
void write_share_cells(int pos, uint32_t count, uint32_t files, double xfer, double xfer_share)
{
    fprintf(out_fp,
            "<TD ALIGN=center><FONT SIZE=\"-1\"><B>%d</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%.0f</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n"
            "<TD ALIGN=left><FONT SIZE=\"-1\">",
            pos, (unsigned long)count, pct(count, t_hit), (unsigned long)files,
            pct(files, t_file), xfer / 1024, xfer_share);
}

void write_name_end() { fputs("</FONT></TD></TR>\n", out_fp); }

int is_link_scheme(const char *s)
{
    // The lengths take in the "://", so a name that merely begins with "http" does not match; case
    // is ignored.
    return strncasecmp(s, "http://", 7) == 0 || strncasecmp(s, "https://", 8) == 0 ||
           strncasecmp(s, "ftp://", 6) == 0;
}

void write_referrer(const char *ref)
{
    if (!is_link_scheme(ref)) {
        write_html_escaped(ref);
        return;
    }
    fputs("<A HREF=\"", out_fp);
    // Escaped here too, since a double quote in the referrer would otherwise end the HREF value
    // early.
    write_html_escaped(ref);
    fputs("\">", out_fp);
    write_html_escaped(ref);
    fputs("</A>", out_fp);
}
