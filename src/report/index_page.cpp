// report/index_page.cpp -- the main index page: the twelve-month graph and
// one row per history slot, most recent month first, with a totals row.
// The page goes to a temporary file that replaces index.html only when it
// was written whole.
#include "report/index_page.h"

#include <cstdio>

#include "base/say.h"
#include "base/settings.h"
#include "graphs/graphs.h"
#include "lang/lang.h"
#include "persist/history.h"
#include "persist/safe_file.h"
#include "report/json_files.h"
#include "report/page.h"

// Finds which history slots the index shows and writes the classic page from them. The slot
// helpers are shared with the JSON and modern writers, so all of them list the same months in the
// same order. write_main_index picks the style. On the classic path write_classic_index draws the
// graph, points the global out_fp at the new page, and lets the heading, row and total helpers
// print there. Each row adds its month to an index_totals, which the last row prints.
enum { TITLE_SIZE = 256 };

static const char *const spacer = "<TR><TH HEIGHT=4></TH></TR>\n";

struct index_totals {
    double hit, files, xfer;
};

// A later year replaces the month even when the new month is lower, and within one year the
// highest month wins. With March 2015 in slot 2 and November 2014 in slot 10, the scan settles on
// 2015 and 3, November fails both tests, and the result is slot 2. Month m is thus expected in
// slot m - 1.
int index_latest_slot()
{
    int year = 0, month = 0;
    for (int i = 0; i < 12; i++) {
        if (hist_year[i] > year) {
            year = hist_year[i];
            month = hist_month[i];
        } else if (hist_year[i] == year && hist_month[i] >= month) {
            month = hist_month[i];
        }
    }
    // An empty history leaves month 0; its slot is then December's, and
    // the walk back from there finds nothing to list.
    return month >= 1 && month <= 12 ? month - 1 : 11;
}

// label is a catalogue text.
static void heading_cell(const char *color, const char *label)
{
    fprintf(out_fp, "<TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH>\n", color,
            page_text(label));
}

static void number_cell(unsigned long n)
{
    fprintf(out_fp, "<TD ALIGN=right><FONT SIZE=\"-1\">%lu</FONT></TD>\n", n);
}

static void total_cell(double v)
{
    fprintf(out_fp, "<TH BGCOLOR=\"%s\" ALIGN=right><FONT SIZE=\"-1\">%.0f</FONT></TH>\n",
            "#C0C0C0", v);
}

static void write_index_heading()
{
    fprintf(out_fp, "<TABLE WIDTH=510 BORDER=2 CELLSPACING=1 CELLPADDING=1>\n%s", spacer);
    // The seven columns are the month, two daily averages and four monthly totals. The month's
    // heading spans both heading rows, so the second row holds only six cells.
    fprintf(out_fp, "<TR><TH COLSPAN=7 BGCOLOR=\"%s\" ALIGN=center>", "#C0C0C0");
    fprintf(out_fp, "%s</TH></TR>\n", page_text(msg_main_sum));
    fputs(spacer, out_fp);
    fprintf(out_fp,
            "<TR><TH ALIGN=left ROWSPAN=2 BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH>\n",
            "#C0C0C0", page_text(msg_h_mth));
    fprintf(out_fp,
            "<TH ALIGN=center COLSPAN=2 BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH>\n",
            "#C0C0C0", page_text(msg_main_da));
    fprintf(out_fp,
            "<TH ALIGN=center COLSPAN=4 BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH></TR>\n",
            "#C0C0C0", page_text(msg_main_mt));
    // The first and last cells of this row are printed here because they also carry the row's
    // opening and closing tags; heading_cell writes a cell alone.
    fprintf(out_fp, "<TR><TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH>\n",
            "#008040", page_text(msg_h_hits));
    heading_cell("#0080FF", msg_h_files);
    heading_cell("#FF8000", msg_h_sites);
    heading_cell("#FF0000", msg_h_xfer);
    heading_cell("#0080FF", msg_h_files);
    fprintf(out_fp, "<TH ALIGN=center BGCOLOR=\"%s\"><FONT SIZE=\"-1\">%s</FONT></TH></TR>\n",
            "#008040", page_text(msg_h_hits));
    fputs(spacer, out_fp);
}

// One month's row; the daily averages divide by hist_days, never below 1.
static void write_index_row(int s, index_totals *sum)
{
    unsigned long days = (unsigned long)hist_days(s);
    int month = hist_month[s];
    int yy = hist_year[s] % 100;
    // May 2015 links to usage_0515.html and reads "May 15". The l_month lookup needs a month from
    // 1 to 12, so call this only for a slot that index_slot_listed accepts.
    fprintf(out_fp,
            "<TR><TD><A HREF=\"usage_%02d%d.html\"><FONT SIZE=\"-1\">%s %d</FONT></A></TD>\n",
            month, yy, page_text(l_month[month - 1]), yy);
    number_cell((unsigned long)hist_hit[s] / days);
    number_cell((unsigned long)hist_files[s] / days);
    number_cell(hist_site[s]);
    fprintf(out_fp, "<TD ALIGN=right><FONT SIZE=\"-1\">%.0f</FONT></TD>\n", hist_xfer[s]);
    number_cell(hist_files[s]);
    fprintf(out_fp, "<TD ALIGN=right><FONT SIZE=\"-1\">%lu</FONT></TD></TR>\n",
            (unsigned long)hist_hit[s]);
    sum->hit += hist_hit[s];
    sum->files += hist_files[s];
    sum->xfer += hist_xfer[s];
}

// Callers use hist_month[s] - 1 as an index into l_month once this returns 1, so the range test
// must stay at least this strict.
int index_slot_listed(int s)
{
    if (hist_month[s] == 0 && hist_files[s] == 0)
        return 0;
    return hist_month[s] >= 1 && hist_month[s] <= 12;  // a damaged slot has no name to show
}

// Returns a month number from 1 to 12, not a slot. If May is the latest (slot 4), latest is 5 and
// the graph starts at June; December wraps to January. An empty history also gives 1.
int index_first_month()
{
    int latest = index_latest_slot() + 1;
    return latest == 12 ? 1 : latest + 1;
}

static void write_index_body()
{
    fprintf(out_fp,
            "<IMG SRC=\"usage.gif\" ALT=\"Monthly Statistics\" HEIGHT=256 WIDTH=512><P>\n");
    write_index_heading();
    index_totals sum = {0, 0, 0};
    int s = index_latest_slot();
    // If April is the latest, the slots come as 3, 2, 1, 0, 11 and so on down to 4.
    for (int n = 0; n < 12; n++, s = s == 0 ? 11 : s - 1)
        if (index_slot_listed(s))
            write_index_row(s, &sum);
    fputs(spacer, out_fp);
    // The label covers the month, both averages and the sites, none of which are summed; the three
    // totals fill the remaining columns.
    fprintf(out_fp,
            "<TR><TH BGCOLOR=\"%s\" COLSPAN=4 ALIGN=left><FONT SIZE=\"-1\">%s</FONT></TH>\n",
            "#C0C0C0", page_text(msg_h_totals));
    total_cell(sum.xfer);
    total_cell(sum.files);
    fprintf(out_fp, "<TH BGCOLOR=\"%s\" ALIGN=right><FONT SIZE=\"-1\">%.0f</FONT></TH></TR>\n",
            "#C0C0C0", sum.hit);
    fprintf(out_fp, "%s</TABLE>\n", spacer);
}

// The classic index: usage.gif, then index.html.
static int write_classic_index()
{
    char title[TITLE_SIZE];
    snprintf(title, sizeof title, "%s %s", graph_text(msg_main_us), hname != nullptr ? hname : "");
    year_graph4x("usage.gif", title, index_first_month(), hist_hit, hist_files, hist_site,
                 hist_xfer);

    safe_file sf = {};
    out_fp = open_report_file(&sf, "index.html", "index.html!");
    if (out_fp == nullptr)
        return 1;
    // The HTML helpers print to out_fp, so it must be set before the first of them and stay set
    // until the tail is written.
    write_html_head(page_text(msg_main_per));
    write_index_body();
    write_html_tail();
    out_fp = nullptr;
    return commit_report_file(&sf, "index.html!");
}

int write_main_index()
{
    say_progress("%s\n", say_text(msg_gen_sum));
    int result = report_style == STYLE_MODERN ? write_modern_index() : write_classic_index();
    // The JSON copy is tried even if the page failed. A failure of either gives 1, and a good JSON
    // file does not clear an earlier failure.
    if (json_output && write_index_json() != 0)
        result = 1;
    return result;
}
