// report/modern_index.cpp -- the index page in the modern style: the twelve
// months of the history as an SVG graph with a text that states its
// figures, and the table of the months, most recent first, each linking to
// its page, with the daily averages, the monthly totals and their sums.
#include <cstdio>

#include "base/settings.h"
#include "lang/lang.h"
#include "persist/history.h"
#include "report/index_page.h"
#include "report/modern_page.h"
#include "report/modern_svg.h"
#include "report/page.h"

// The twelve months in the graph's order, the oldest first, as the GIF has them.
static void year_chart()
{
    bar_chart *c = usage_chart(12, 3);
    // m is a month number and m - 1 its slot. If May is the latest month held, the walk starts at
    // June and ends at May.
    int m = index_first_month();
    for (int i = 0; i < 12; i++, m = m == 12 ? 1 : m + 1) {
        snprintf(c->label[i], sizeof c->label[i], "%s", page_text(s_month[m - 1]));
        // Slots without a listed month are copied too, so every month keeps its place along the
        // axis; the text below skips them.
        c->panel[0].v[0][i] = hist_hit[m - 1];
        c->panel[0].v[1][i] = hist_files[m - 1];
        c->panel[1].v[0][i] = hist_site[m - 1];
        // The history holds kilobytes while the size helpers take bytes: 2048 kilobytes become
        // 2097152.
        c->panel[2].v[0][i] = hist_xfer[m - 1] * 1024;
    }
    char title[300];
    snprintf(title, sizeof title, "%s %s", page_text(msg_main_us), hname != nullptr ? hname : "");
    chart_open("usage", title, CHART_W, chart_height(c->panels));
    // The separator stays empty until a month has been written, so skipped months at the start
    // leave no stray semicolon.
    const char *sep = "";
    m = index_first_month();
    for (int i = 0; i < 12; i++, m = m == 12 ? 1 : m + 1) {
        int s = m - 1;
        if (!index_slot_listed(s))
            continue;
        fputs(sep, out_fp);
        put_text(l_month[s]);
        fprintf(out_fp, " %d: ", hist_year[s]);
        put_text(msg_h_hits);
        fprintf(out_fp, " %s, ", count_text(hist_hit[s]).s);
        put_text(msg_h_files);
        fprintf(out_fp, " %s, ", count_text(hist_files[s]).s);
        put_text(msg_h_sites);
        fprintf(out_fp, " %s, ", count_text(hist_site[s]).s);
        put_text(msg_h_traffic);
        fprintf(out_fp, " %s", size_text(hist_xfer[s] * 1024).s);
        sep = "; ";
    }
    chart_bars(c);
    usage_legend(c);
}

// Writes seven columns: the month, two daily averages, then sites, traffic, files and hits. The
// second heading row, the body cells and the totals each spell out this order, so a change to one
// must be made in all of them.
static void month_table()
{
    modern_table_open("SUMMARY");
    fputs("<thead><tr><th scope=\"col\" rowspan=\"2\" class=\"name\">", out_fp);
    put_text(msg_h_mth);
    fputs("</th>", out_fp);
    head_cell(msg_main_da, nullptr, 2);
    head_cell(msg_main_mt, nullptr, 4);
    fputs("</tr>\n<tr>", out_fp);
    head_cell(msg_h_hits, "hits");
    head_cell(msg_h_files, "files");
    head_cell(msg_h_sites, "sites");
    head_cell(msg_h_traffic, "traffic");
    head_cell(msg_h_files, "files");
    head_cell(msg_h_hits, "hits");
    fputs("</tr></thead>\n<tbody>\n", out_fp);
    double hits = 0, files = 0, kbytes = 0;  // summed as the classic index sums them
    int s = index_latest_slot();
    for (int n = 0; n < 12; n++, s = s == 0 ? 11 : s - 1) {
        if (!index_slot_listed(s))
            continue;
        unsigned long days = (unsigned long)hist_days(s);
        // The file name takes a two-digit year and the visible text the full one: May 2015 links
        // to usage_0515.html and reads "May 2015".
        fprintf(out_fp, "<tr><th scope=\"row\" class=\"name\"><a href=\"usage_%02d%d.html\">",
                hist_month[s], hist_year[s] % 100);
        put_text(l_month[hist_month[s] - 1]);
        fprintf(out_fp, " %d</a></th>", hist_year[s]);
        count_cell((unsigned long)hist_hit[s] / days);
        count_cell((unsigned long)hist_files[s] / days);
        count_cell(hist_site[s]);
        size_cell(hist_xfer[s] * 1024);
        count_cell(hist_files[s]);
        count_cell(hist_hit[s]);
        fputs("</tr>\n", out_fp);
        hits += hist_hit[s];
        files += hist_files[s];
        kbytes += hist_xfer[s];
    }
    // The label spans the month, the averages and the sites, which have no sum.
    fputs("</tbody>\n<tfoot><tr><th scope=\"row\" colspan=\"4\" class=\"name\">", out_fp);
    put_text(msg_h_totals);
    fputs("</th>", out_fp);
    // The sum is still in kilobytes, so it is converted once here and not per row.
    size_cell(kbytes * 1024);
    count_cell((unsigned long long)files);
    count_cell((unsigned long long)hits);
    fputs("</tr></tfoot>\n", out_fp);
    modern_table_close();
}

int write_modern_index()
{
    safe_file sf = {};
    out_fp = open_report_file(&sf, "index.html", "index.html!");
    if (out_fp == nullptr)
        return 1;
    // The head links to index.json only if that file is wanted; write_main_index writes it after
    // this function returns.
    modern_open(page_text(msg_main_per), json_output ? "index.json" : nullptr);
    // This page has no bar of links, and modern_links_close is what otherwise opens the main
    // element that modern_close ends.
    fputs("<main>\n", out_fp);
    // The section call leaves its heading open, so the text must come next and modern_heading_end
    // straight after it.
    modern_section_open("SUMMARY", 1);
    put_text(msg_main_sum);
    modern_heading_end();
    year_chart();
    month_table();
    modern_section_close();
    modern_close();
    out_fp = nullptr;
    return commit_report_file(&sf, "index.html!");
}
