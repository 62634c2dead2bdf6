// report/day_tables.cpp -- the daily and the hourly table of the month page:
// each day's and each hour's figures with their share of the month.
#include <cstdio>

#include "base/settings.h"
#include "lang/lang.h"
#include "persist/history.h"
#include "report/month_page.h"
#include "report/page.h"
#include "tally/counters.h"
#include "tally/current_time.h"

// A whole table row of its own, so it may only be written between rows, never inside an open TR.
static const char *const spacer = "<TR><TH HEIGHT=4></TH></TR>\n";
static const char *const table_start =
    "<TABLE WIDTH=510 BORDER=2 CELLSPACING=1 CELLPADDING=1>\n";

// A count and its share of the month, for the daily table.
static void day_cell(uint32_t v, uint32_t total)
{
    // Two cells, which the headings cover with one COLSPAN=2 cell. The share gets two decimals, so
    // 12.5 is written as 12.50%.
    fprintf(out_fp,
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n",
            (unsigned long)v, pct(v, total));
}

// Rows run to the last day with records of the month's slot, kept within
// the 31 days of the arrays whatever the slot holds.
int last_table_day()
{
    // Months count from 1 and the slots from 0, so cur_month must be 1 to 12: March, 3, reads slot
    // 2.
    int last = hist_lday[cur_month - 1];
    // A slot of 0 gives 1, so even a month without a recorded day gets one row; 40 gives 31.
    return last < 1 ? 1 : last > 31 ? 31 : last;
}

// Nine columns: the day, then a figure and its share for hits, files, sites and bytes. A further
// figure means changing the title's COLSPAN and the heading as well as the rows.
void daily_total_table()
{
    fprintf(out_fp, "%s%s", table_start, spacer);
    fprintf(out_fp, "<TR><TH BGCOLOR=\"%s\" COLSPAN=9 ALIGN=center>%s %s %d</TH></TR>\n",
            "#C0C0C0", page_text(msg_dtot_ds), page_text(l_month[cur_month - 1]), cur_year);
    fputs(spacer, out_fp);
    // Five results of page_text are in use at once in this call, so each must stay valid until it
    // returns.
    fprintf(out_fp,
            "<TR><TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-1\">%s</FONT></TH></TR>\n",
            "#C0C0C0", page_text(msg_h_day), "#008040", page_text(msg_h_hits), "#0080FF", page_text(msg_h_files), "#FF8000",
            page_text(msg_h_sites), "#FF0000", page_text(msg_h_xfer));
    fputs(spacer, out_fp);
    int last = last_table_day();
    for (int i = 0; i < last; i++) {
        // Opens the row that the bytes' cells below close; day 1 lies at index 0 of the arrays.
        fprintf(out_fp, "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>%d</B></FONT></TD>\n", i + 1);
        day_cell(tm_hit[i], t_hit);
        day_cell(tm_file[i], t_file);
        day_cell(tm_site[i], t_site);
        // Bytes are shown in units of 1024, rounded to a whole number: 2,560,000 is written as
        // 2500. The share is taken from the unrounded bytes.
        fprintf(out_fp,
                "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%.0f</B></FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD></TR>\n",
                tm_xfer[i] / 1024, pct(tm_xfer[i], t_xfer));
    }
    fprintf(out_fp, "%s</TABLE>\n<P>\n", spacer);
}

// An hour's average per day, its total and its share, for the hourly table.
static void hour_cell(uint32_t v, unsigned long days, uint32_t total)
{
    // The average is a whole-number division that drops the fraction: 100 hits over 31 days give
    // 3, and 20 give 0. days must not be 0.
    fprintf(out_fp,
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n",
            (unsigned long)v / days, (unsigned long)v, pct(v, total));
}

// Writes two rows. The hour's cell spans both, so the second holds only the average and total
// headings, the latter over two columns: the total and its share.
static void hourly_heading()
{
    fprintf(out_fp,
            "<TR><TH ALIGN=center ROWSPAN=2 BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=3><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=3><FONT SIZE=\"-1\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=3><FONT SIZE=\"-1\">%s</FONT></TH></TR>\n",
            "#C0C0C0", page_text(msg_h_hour), "#008040", page_text(msg_h_hits), "#0080FF", page_text(msg_h_files), "#FF0000",
            page_text(msg_h_xfer));
    // Opens the second row, which the next two calls continue; only the last of them closes it.
    fprintf(out_fp,
            "<TR><TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-2\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-2\">%s</FONT></TH>\n",
            "#008040", page_text(msg_h_avg), "#008040", page_text(msg_h_total));
    fprintf(out_fp,
            "<TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-2\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-2\">%s</FONT></TH>\n",
            "#0080FF", page_text(msg_h_avg), "#0080FF", page_text(msg_h_total));
    fprintf(out_fp,
            "<TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-2\">%s</FONT></TH>\n"
            "<TH ALIGN=center BGCOLOR=\"%s\" COLSPAN=2><FONT SIZE=\"-2\">%s</FONT></TH></TR>\n",
            "#FF0000", page_text(msg_h_avg), "#FF0000", page_text(msg_h_total));
}

// Ten columns: the hour, then average, total and share for hits, files and bytes.
void hourly_total_table()
{
    unsigned long days = month_days();
    // With hourly_graph set no anchor is written here, so a link to HOURSTATS then needs one from
    // elsewhere on the page.
    if (!hourly_graph)
        fprintf(out_fp, "<A NAME=\"HOURSTATS\"></A>\n");
    fprintf(out_fp, "%s%s", table_start, spacer);
    fprintf(out_fp, "<TR><TH BGCOLOR=\"%s\" COLSPAN=10 ALIGN=center>%s %s %d</TH></TR>\n",
            "#C0C0C0", page_text(msg_htot_hs), page_text(l_month[cur_month - 1]), cur_year);
    fputs(spacer, out_fp);
    hourly_heading();
    fputs(spacer, out_fp);
    for (int h = 0; h < 24; h++) {
        fprintf(out_fp, "<TR><TD ALIGN=center><FONT SIZE=\"-1\"><B>%d</B></FONT></TD>\n", h);
        hour_cell(th_hit[h], days, t_hit);
        hour_cell(th_file[h], days, t_file);
        // Unlike the counts, the bytes' average is divided in floating point and rounded only when
        // printed: 1,587,200 bytes over 31 days give an average of 50 and a total of 1550.
        fprintf(out_fp,
                "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%.0f</B></FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%.0f</B></FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD></TR>\n",
                th_xfer[h] / (double)days / 1024, th_xfer[h] / 1024, pct(th_xfer[h], t_xfer));
    }
    fprintf(out_fp, "%s</TABLE>\n<P>\n", spacer);
}
