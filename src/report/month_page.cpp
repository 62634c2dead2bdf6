// report/month_page.cpp -- the monthly report page: the history slot, the
// graphs, and the page itself with its link bar and monthly totals table.
// The daily and hourly tables are in day_tables.cpp, the top tables and the
// country section in their own files. The page goes to a temporary file that
// replaces usage_MMY.html only when it was written whole.
#include "report/month_page.h"

#include <cstdint>
#include <cstdio>

#include "base/say.h"
#include "base/settings.h"
#include "graphs/graphs.h"
#include "lang/lang.h"
#include "persist/history.h"
#include "persist/safe_file.h"
#include "report/page.h"
#include "tally/counters.h"
#include "tally/current_time.h"

enum { NAME_SIZE = 64, TITLE_SIZE = 160 };

static const char *const spacer = "<TR><TH HEIGHT=4></TH></TR>\n";

double pct(double v, double t) { return v == 0 || t == 0 ? 0.0 : v / t * 100.0; }

// 1 when snprintf's result n shows the text fitted into cap bytes.
static int fits(int n, size_t cap) { return n >= 0 && (size_t)n < cap; }

static void store_history_slot()
{
    int s = cur_month - 1;
    hist_month[s] = cur_month;
    hist_year[s] = cur_year;
    hist_hit[s] = t_hit;
    hist_files[s] = t_file;
    hist_site[s] = t_site;
    hist_xfer[s] = t_xfer / 1024;
    hist_fday[s] = f_day;
    hist_lday[s] = l_day;
}

// The body between head and foot, in page order, with the rows chosen.
static void write_month_body(const char *daily_name, const char *hourly_name,
                             const month_rows *rows)
{
    month_links();
    month_total_table();
    fprintf(out_fp, "<A NAME=\"DAYSTATS\"></A>\n");
    fprintf(out_fp, "<IMG SRC=\"%s\" ALT=\"Daily statistics\" HEIGHT=400 WIDTH=512><P>\n",
            daily_name);
    daily_total_table();
    if (hourly_graph) {
        fprintf(out_fp, "<A NAME=\"HOURSTATS\"></A>\n");
        fprintf(out_fp,
                "<IMG SRC=\"%s\" ALT=\"Hourly statistics\" HEIGHT=256 WIDTH=512><P>\n",
                hourly_name);
    }
    if (hourly_stats)
        hourly_total_table();
    if (ntop_sites) write_top_sites(rows->sites);
    if (ntop_urls) write_top_urls(rows->urls);
    if (ntop_refs) write_top_refs(rows->refs);
    if (ntop_agents) write_top_agents(rows->agents);
    if (ntop_ctrys) write_ctry_table();
    if (ntop_notfound) write_top_notfound(rows->notfound);
    if (ntop_browsers) write_top_browsers(rows->browsers);
    if (ntop_systems) write_top_systems(rows->systems);
    if (ntop_robots) write_top_robots(rows->robots);
}

static int write_classic_month(const char *page_name, const month_graph_files *g,
                               const month_rows *rows);

int write_month_html()
{
    if (cur_month < 1 || cur_month > 12)  // no month to name, no slot to fill
        return 1;
    const char *mname = l_month[cur_month - 1];
    say_progress("%s %s %d\n", say_text(msg_gen_rpt), say_text(mname), cur_year);
    store_history_slot();

    int yy = cur_year % 100;
    char page_name[NAME_SIZE];
    month_graph_files g;
    if (!fits(snprintf(page_name, sizeof page_name, "usage_%02d%d.html", cur_month, yy),
              sizeof page_name) ||
        !fits(snprintf(g.daily_name, sizeof g.daily_name, "daily_usage_%02d%d.gif", cur_month,
                       yy),
              sizeof g.daily_name) ||
        !fits(snprintf(g.hourly_name, sizeof g.hourly_name, "hourly_usage_%02d%d.gif",
                       cur_month, yy),
              sizeof g.hourly_name))
        return 1;  // cannot happen with an int year; a cut name must not be used

    // Titles and the period are only shown, so a cut one would do no harm.
    snprintf(g.daily_title, sizeof g.daily_title, "%s %s %d", graph_text(msg_hmth_du),
             graph_text(mname), cur_year);
    snprintf(g.hourly_title, sizeof g.hourly_title, "%s %s %d", graph_text(msg_hmth_hu),
             graph_text(mname), cur_year);
    // The graphs (the GIFs of the classic page; the modern page draws its
    // own), then the rows of every table (one walk over the month's sites
    // serves the top sites and the countries). Every style and the JSON
    // copy are written from these same rows.
    int modern = report_style == STYLE_MODERN;
    month_rows rows;
    draw_and_choose(modern ? nullptr : &g, &rows);
    if (modern || json_output)
        choose_countries(&rows);
    int result = modern ? write_modern_month(page_name, &rows)
                        : write_classic_month(page_name, &g, &rows);
    if (json_output && write_month_json(&rows) != 0)
        result = 1;
    return result;
}

// The classic page, usage_MMY.html, with the GIFs drawn before.
static int write_classic_month(const char *page_name, const month_graph_files *g,
                               const month_rows *rows)
{
    safe_file sf = {};
    out_fp = open_report_file(&sf, page_name, page_name);
    if (out_fp == nullptr)
        return 1;
    char period[TITLE_SIZE];
    snprintf(period, sizeof period, "%s %d", page_text(l_month[cur_month - 1]), cur_year);
    write_html_head(period);
    write_month_body(g->daily_name, g->hourly_name, rows);
    write_html_tail();
    out_fp = nullptr;
    return commit_report_file(&sf, page_name);
}

void month_links()
{
    fprintf(out_fp, "<SMALL>\n");
    fprintf(out_fp, "<A HREF=\"#DAYSTATS\">[%s]</A>\n", page_text(msg_hlnk_ds));
    if (hourly_stats || hourly_graph)
        fprintf(out_fp, "<A HREF=\"#HOURSTATS\">[%s]</A>\n", page_text(msg_hlnk_hs));
    if (ntop_sites)
        fprintf(out_fp, "<A HREF=\"#TOPSITES\">[%s]</A>\n", page_text(msg_hlnk_s));
    if (ntop_urls)
        fprintf(out_fp, "<A HREF=\"#TOPURLS\">[%s]</A>\n", page_text(msg_hlnk_u));
    if (ntop_refs && t_ref)
        fprintf(out_fp, "<A HREF=\"#TOPREFS\">[%s]</A>\n", page_text(msg_hlnk_r));
    if (ntop_agents && t_agent)
        fprintf(out_fp, "<A HREF=\"#TOPAGENTS\">[%s]</A>\n", page_text(msg_hlnk_a));
    if (ntop_ctrys)
        fprintf(out_fp, "<A HREF=\"#TOPCTRYS\">[%s]</A>\n", page_text(msg_hlnk_c));
    if (ntop_notfound)
        fprintf(out_fp, "<A HREF=\"#TOPNOTFOUND\">[%s]</A>\n", page_text(msg_hlnk_nf));
    if (ntop_browsers)
        fprintf(out_fp, "<A HREF=\"#TOPBROWSERS\">[%s]</A>\n", page_text(msg_hlnk_b));
    if (ntop_systems)
        fprintf(out_fp, "<A HREF=\"#TOPSYSTEMS\">[%s]</A>\n", page_text(msg_hlnk_os));
    if (ntop_robots)
        fprintf(out_fp, "<A HREF=\"#TOPROBOTS\">[%s]</A>\n", page_text(msg_hlnk_rb));
    fprintf(out_fp, "</SMALL>\n<P>\n");
}

// One labelled number of the totals table.
// label is a catalogue text.
static void total_row(const char *label, unsigned long n)
{
    fprintf(out_fp,
            "<TR><TD><FONT SIZE=\"-1\">%s</FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD></TR>\n",
            page_text(label), n);
}

// Days from f_day to l_day, never below 1: both may come from a damaged
// state file, and the averages divide by this.
unsigned long month_days()
{
    long long d = (long long)l_day - (long long)f_day + 1;
    return d < 1 ? 1UL : (unsigned long)d;
}

uint32_t month_max_day()
{
    uint32_t max_day = 0;
    for (uint32_t h : tm_hit)
        if (h > max_day)
            max_day = h;
    return max_day;
}

void month_total_table()
{
    unsigned long days = month_days();
    uint32_t max_day = month_max_day();

    fprintf(out_fp, "<TABLE WIDTH=510 BORDER=2 CELLSPACING=1 CELLPADDING=1>\n%s", spacer);
    fprintf(out_fp, "<TR><TH COLSPAN=2 ALIGN=center BGCOLOR=\"%s\">%s %s %d</TH></TR>\n",
            "#C0C0C0", page_text(msg_mtot_ms), page_text(l_month[cur_month - 1]), cur_year);
    fputs(spacer, out_fp);
    total_row(msg_mtot_th, t_hit);
    total_row(msg_mtot_tf, t_file);
    fprintf(out_fp,
            "<TR><TD><FONT SIZE=\"-1\">%s</FONT></TD>\n"
            "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%.0f</B></FONT></TD></TR>\n",
            page_text(msg_mtot_tx), t_xfer / 1024);
    fputs(spacer, out_fp);
    total_row(msg_mtot_us, t_site);
    total_row(msg_mtot_uu, t_url);
    if (t_ref)
        total_row(msg_mtot_ur, t_ref);
    if (t_agent)
        total_row(msg_mtot_ua, t_agent);
    fputs(spacer, out_fp);
    total_row(msg_mtot_mhd, max_day);
    total_row(msg_mtot_ahd, t_hit / days);
    total_row(msg_mtot_mhh, mh_hit);
    total_row(msg_mtot_ahh, t_hit / (days * 24));
    fputs(spacer, out_fp);
    fprintf(out_fp,
            "<TR><TH COLSPAN=2 ALIGN=center BGCOLOR=\"%s\">"
            "<FONT SIZE=\"-1\">%s</FONT></TH></TR>\n",
            "#C0C0C0", page_text(msg_mtot_rc));
    fputs(spacer, out_fp);
    for (const response_code &r : response)
        if (r.count != 0)
            total_row(r.desc != nullptr ? r.desc : "", r.count);
    fprintf(out_fp, "%s</TABLE>\n<P>\n", spacer);
}
