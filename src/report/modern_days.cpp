// report/modern_days.cpp -- the daily and the hourly section of the modern
// month page: each graph drawn as SVG from the month's figures, with a text
// that states them, beside the table of the same figures and their shares.
#include <cstdio>

#include "base/settings.h"
#include "graphs/graphs.h"
#include "lang/lang.h"
#include "report/modern_page.h"
#include "report/modern_svg.h"
#include "report/month_tables.h"
#include "report/page.h"
#include "tally/counters.h"
#include "tally/current_time.h"

// The days of the month (the daily graph has a slot for each).
static int month_length(int month, int year)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    // 2016 and 2000 are leap years, 1900 is not. The comparison adds 1 to February's 28 days only
    // in such a year.
    int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap);
}

// "Daily usage for May 2015": a catalogue text, the month and the year.
static void chart_title(char *buf, size_t cap, const char *what)
{
    // Needs cur_month from 1 to 12, as it indexes l_month directly. A title longer than the buffer
    // is cut, not overrun.
    snprintf(buf, cap, "%s %s %d", page_text(what), page_text(l_month[cur_month - 1]), cur_year);
}

// One figure of a chart's text: "Hits 1,632".
static void said(const char *label, const number_text &v, const char *after)
{
    put_text(label);
    fprintf(out_fp, " %s%s", v.s, after);
}

static void daily_chart()
{
    // The chart has a slot for each day of the month, while the text and the table stop at
    // last_table_day.
    bar_chart *c = usage_chart(month_length(cur_month, cur_year), 3);
    for (int i = 0; i < c->slots; i++) {
        snprintf(c->label[i], sizeof c->label[i], "%d", i + 1);
        unsigned wd = jdate(i + 1, cur_month, cur_year) % 7;
        c->bold[i] = wd == 0 || wd == 6;  // the weekend, as the GIF marks it
        // Hits and files are two series of the first panel; sites and traffic have a panel each,
        // which makes the three asked for above.
        c->panel[0].v[0][i] = tm_hit[i];
        c->panel[0].v[1][i] = tm_file[i];
        c->panel[1].v[0][i] = tm_site[i];
        c->panel[2].v[0][i] = tm_xfer[i];
    }
    char title[200];
    chart_title(title, sizeof title, msg_hmth_du);
    chart_open("daily", title, CHART_W, chart_height(c->panels));
    int last = last_table_day();
    // The text goes out between chart_open and chart_bars, so these calls must keep their order.
    // Days are parted by a semicolon, and the last one gets nothing after it.
    for (int i = 0; i < last; i++) {
        put_text(msg_h_day);
        fprintf(out_fp, " %d: ", i + 1);
        said(msg_h_hits, count_text(tm_hit[i]), ", ");
        said(msg_h_files, count_text(tm_file[i]), ", ");
        said(msg_h_sites, count_text(tm_site[i]), ", ");
        said(msg_h_traffic, size_text(tm_xfer[i]), i + 1 < last ? "; " : "");
    }
    chart_bars(c);
    usage_legend(c);
}

// Writes nine columns: the day, then a figure and its share for each of hits, files, sites and
// traffic. That is why the four headings span two columns each; a new figure needs its heading and
// both cells.
static void daily_table()
{
    modern_table_open("DAYSTATS");
    fputs("<thead><tr>", out_fp);
    head_cell(msg_h_day, nullptr);
    head_cell(msg_h_hits, "hits", 2);
    head_cell(msg_h_files, "files", 2);
    head_cell(msg_h_sites, "sites", 2);
    head_cell(msg_h_traffic, "traffic", 2);
    fputs("</tr></thead>\n<tbody>\n", out_fp);
    int last = last_table_day();
    for (int i = 0; i < last; i++) {
        fprintf(out_fp, "<tr><th scope=\"row\">%d</th>", i + 1);
        count_cell(tm_hit[i]);
        // Each share is taken of the month's total for the same figure, not of the sum of the rows
        // shown.
        share_cell(tm_hit[i], t_hit);
        count_cell(tm_file[i]);
        share_cell(tm_file[i], t_file);
        count_cell(tm_site[i]);
        share_cell(tm_site[i], t_site);
        size_cell(tm_xfer[i]);
        share_cell(tm_xfer[i], t_xfer);
        row_close();
    }
    fputs("</tbody>\n", out_fp);
    modern_table_close();
}

// The rows argument stays unnamed because the figures come from the global daily counters and
// month totals.
void modern_days(const month_rows *)
{
    modern_month_heading("DAYSTATS", 0, msg_dtot_ds);
    daily_chart();
    daily_table();
    modern_section_close();
}

static void hourly_chart()
{
    // One panel is enough here, with hits and files as its two series; traffic by hour appears
    // only in the table.
    bar_chart *c = usage_chart(24, 1);
    for (int h = 0; h < 24; h++) {
        snprintf(c->label[h], sizeof c->label[h], "%d", h);
        c->panel[0].v[0][h] = th_hit[h];
        c->panel[0].v[1][h] = th_file[h];
    }
    char title[200];
    chart_title(title, sizeof title, msg_hmth_hu);
    chart_open("hourly", title, CHART_W, chart_height(c->panels));
    for (int h = 0; h < 24; h++) {
        put_text(msg_h_hour);
        fprintf(out_fp, " %d: ", h);
        said(msg_h_hits, count_text(th_hit[h]), ", ");
        said(msg_h_files, count_text(th_file[h]), h < 23 ? "; " : "");
    }
    chart_bars(c);
    usage_legend(c);
}

// An hour's average per day, its total and its share of the month.
static void hour_cells(uint32_t v, unsigned long days, uint32_t total)
{
    // Whole-number division: 100 hits over 31 days show as 3. days must not be 0.
    count_cell((unsigned long)v / days);
    count_cell(v);
    share_cell(v, total);
}

static void hourly_table()
{
    unsigned long days = month_days();
    modern_table_open("HOURSTATS");
    // The hour's heading spans both heading rows. It is written by hand because head_cell can set
    // a colspan but not a rowspan.
    fputs("<thead><tr><th scope=\"col\" rowspan=\"2\">", out_fp);
    put_text(msg_h_hour);
    fputs("</th>", out_fp);
    head_cell(msg_h_hits, "hits", 3);
    head_cell(msg_h_files, "files", 3);
    head_cell(msg_h_traffic, "traffic", 3);
    fputs("</tr>\n<tr>", out_fp);
    // Each of the three groups gets an average and a total, the total spanning its value and its
    // share. That makes three columns, matching the colspan of 3 in the row above.
    for (int m = 0; m < 3; m++) {
        head_cell(msg_h_avg, nullptr);
        head_cell(msg_h_total, nullptr, 2);
    }
    fputs("</tr></thead>\n<tbody>\n", out_fp);
    for (int h = 0; h < 24; h++) {
        fprintf(out_fp, "<tr><th scope=\"row\">%d</th>", h);
        hour_cells(th_hit[h], days, t_hit);
        hour_cells(th_file[h], days, t_file);
        // Traffic is divided as a double and so keeps its fraction, which is why it does not go
        // through hour_cells.
        size_cell(th_xfer[h] / (double)days);
        size_cell(th_xfer[h]);
        share_cell(th_xfer[h], t_xfer);
        row_close();
    }
    fputs("</tbody>\n", out_fp);
    modern_table_close();
}

void modern_hours(const month_rows *)
{
    modern_month_heading("HOURSTATS", 1, msg_htot_hs);
    // The chart and the table have separate settings, so either can be absent; the heading and
    // this wrapper are written regardless.
    fputs("<div class=\"pair\">\n", out_fp);
    if (hourly_graph)
        hourly_chart();
    if (hourly_stats)
        hourly_table();
    fputs("</div>\n", out_fp);
    modern_section_close();
}
