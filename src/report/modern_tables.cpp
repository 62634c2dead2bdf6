// report/modern_tables.cpp -- the sections of the modern month page that
// list: the monthly totals with the response codes, the top sites, URLs,
// referrers and user agents, the countries with their pie, and the URLs
// not found, browsers, systems and robots. Each writes the rows the month's
// close chose, as the classic page does, in the frame of modern_page.h.
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "lang/lang.h"
#include "report/modern_page.h"
#include "report/modern_svg.h"
#include "report/month_tables.h"
#include "report/page.h"
#include "report/text_out.h"
#include "report/top_heads.h"
#include "tally/counters.h"
#include "tally/country.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"

// The referrer the tally keeps for the records without one.
static const char direct_request[] = "- (Direct Request)";

// A labelled figure of the totals table; key names its member in the JSON
// copy (so that a reader, or a test, can tell the rows apart in any language).
static void total_row(const char *key, const char *label, const number_text &value)
{
    fprintf(out_fp, "<tr data-key=\"%s\"><th scope=\"row\">", key);
    put_text(label);
    fprintf(out_fp, "</th><td>%s</td></tr>\n", value.s);
}

void modern_totals(const month_rows *)
{
    unsigned long days = month_days();
    modern_month_heading("TOTALS", 0, msg_mtot_ms);
    modern_table_open("TOTALS");
    fputs("<tbody>\n", out_fp);
    total_row("hits", msg_mtot_th, count_text(t_hit));
    total_row("files", msg_mtot_tf, count_text(t_file));
    total_row("bytes", msg_mtot_tt, size_text(t_xfer));
    total_row("sites", msg_mtot_us, count_text(t_site));
    total_row("urls", msg_mtot_uu, count_text(t_url));
    if (t_ref)
        total_row("referrers", msg_mtot_ur, count_text(t_ref));
    if (t_agent)
        total_row("agents", msg_mtot_ua, count_text(t_agent));
    total_row("max_hits_per_day", msg_mtot_mhd, count_text(month_max_day()));
    total_row("avg_hits_per_day", msg_mtot_ahd, count_text(t_hit / days));
    total_row("max_hits_per_hour", msg_mtot_mhh, count_text(mh_hit));
    total_row("avg_hits_per_hour", msg_mtot_ahh, count_text(t_hit / (days * 24)));
    fputs("</tbody>\n<tbody>\n<tr><th scope=\"colgroup\" colspan=\"2\">", out_fp);
    put_text(msg_mtot_rc);
    fputs("</th></tr>\n", out_fp);
    for (int i = 0; i < RESPONSE_ROWS; i++) {
        if (response[i].count == 0)
            continue;
        char key[32];
        if (i == 0)
            snprintf(key, sizeof key, "response:other");
        else
            snprintf(key, sizeof key, "response:%d", resp_code_of_row(i));
        total_row(key, response[i].desc != nullptr ? response[i].desc : "",
                  count_text(response[i].count));
    }
    fputs("</tbody>\n", out_fp);
    modern_table_close();
    modern_section_close();
}

// The heading "Top shown of total what"; shown never above total.
static void top_heading(const char *anchor, int wide, unsigned long rows, unsigned long total,
                        const char *what)
{
    unsigned long shown = rows < total ? rows : total;
    modern_section_open(anchor, wide);
    put_text(msg_top_top);
    fprintf(out_fp, " %s ", count_text(shown).s);
    put_text(msg_top_of);
    fprintf(out_fp, " %s ", count_text(total).s);
    put_text(what);
    modern_heading_end();
    modern_table_open(anchor);
}

// The column headings: position, hits, then files and traffic when asked
// for, each with its share, then the name columns.
static void top_columns(int with_files, int with_bytes, const char *name_head,
                        const char *second_head = nullptr)
{
    fputs("<thead><tr><th scope=\"col\">#</th>", out_fp);
    head_cell(msg_h_hits, "hits", 2);
    if (with_files)
        head_cell(msg_h_files, "files", 2);
    if (with_bytes)
        head_cell(msg_h_traffic, "traffic", 2);
    head_text_cell(name_head);
    if (second_head != nullptr)
        head_text_cell(second_head);
    fputs("</tr></thead>\n<tbody>\n", out_fp);
}

static void top_end()
{
    fputs("</tbody>\n", out_fp);
    modern_table_close();
    modern_section_close();
}

// The position and the hits with their share.
static void hit_cells(int pos, uint32_t count)
{
    fprintf(out_fp, "<td>%d</td>", pos);
    count_cell(count);
    share_cell(count, t_hit);
}

// Files and traffic with their shares.
static void file_byte_cells(uint32_t files, double xfer)
{
    count_cell(files);
    share_cell(files, t_file);
    size_cell(xfer);
    share_cell(xfer, t_xfer);
}

// A name from the log, as text: bold for a group entry while highlighting is on.
static void plain_name(const char *name, int flag)
{
    name_cell_open();
    int bold = flag == NODE_GROUP && hlite_groups;
    if (bold)
        fputs("<strong>", out_fp);
    write_html_text(out_fp, name);
    if (bold)
        fputs("</strong>", out_fp);
    name_cell_close();
}

// A link to target showing text, both from the log; prefix comes first in
// the target (the reported host).
static void link_name(const char *prefix, const char *target)
{
    name_cell_open();
    fputs("<a href=\"", out_fp);
    write_html_text(out_fp, prefix);
    write_html_text(out_fp, target);
    fputs("\">", out_fp);
    write_html_text(out_fp, target);
    fputs("</a>", out_fp);
    name_cell_close();
}

// A referrer: a group entry as text, the direct requests by the page's
// own label in its language, a web or ftp address as a link to itself,
// anything else (javascript:, data:) as text.
static void referrer_name(const char *ref, int flag)
{
    if (flag != NODE_GROUP && strcmp(ref, direct_request) == 0) {
        name_cell_open();
        put_text(msg_direct);
        name_cell_close();
    } else if (flag != NODE_GROUP && is_link_scheme(ref)) {
        link_name("", ref);
    } else {
        plain_name(ref, flag);
    }
}

void modern_sites(const month_rows *r)
{
    top_heading("TOPSITES", 1, (unsigned long)r->sites, t_site, msg_top_s);
    top_columns(1, 1, msg_h_hname);
    for (int i = 0; i < r->sites; i++) {
        const hnode *p = top_sites.slot[i];
        row_open(p->flag == NODE_GROUP);
        hit_cells(i + 1, p->count);
        file_byte_cells(p->files, p->xfer);
        plain_name(p->string, p->flag);
        row_close();
    }
    top_end();
}

void modern_urls(const month_rows *r)
{
    top_heading("TOPURLS", 1, (unsigned long)r->urls, t_url, msg_top_u);
    top_columns(0, 1, msg_h_url);
    for (int i = 0; i < r->urls; i++) {
        const unode *p = top_urls.slot[i];
        row_open(p->flag == NODE_GROUP);
        hit_cells(i + 1, p->count);
        size_cell(p->xfer);
        share_cell(p->xfer, t_xfer);
        // Only a path on the reported host becomes a link, as on the classic page.
        if (p->flag != NODE_GROUP && p->string[0] == '/') {
            char host[300];
            snprintf(host, sizeof host, "http://%s", hname != nullptr ? hname : "");
            link_name(host, p->string);
        } else {
            plain_name(p->string, p->flag);
        }
        row_close();
    }
    top_end();
}

void modern_refs(const month_rows *r)
{
    top_heading("TOPREFS", 1, (unsigned long)r->refs, t_ref, msg_top_r);
    top_columns(0, 0, msg_h_ref);
    for (int i = 0; i < r->refs; i++) {
        const rnode *p = top_refs.slot[i];
        row_open(p->flag == NODE_GROUP);
        hit_cells(i + 1, p->count);
        referrer_name(p->string, p->flag);
        row_close();
    }
    top_end();
}

void modern_agents(const month_rows *r)
{
    top_heading("TOPAGENTS", 1, (unsigned long)r->agents, t_agent, msg_top_a);
    top_columns(0, 0, msg_h_agent);
    for (int i = 0; i < r->agents; i++) {
        const anode *p = top_agents.slot[i];
        row_open(p->flag == NODE_GROUP);
        hit_cells(i + 1, p->count);
        plain_name(p->string, p->flag);
        row_close();
    }
    top_end();
}

// The pie of the ten countries with most hits and the rest, with its legend.
static void country_pie()
{
    double parts[PIE_PARTS] = {};
    const country_code *shown[PIE_PARTS - 1] = {};
    int n = 0;
    double sum = 0;
    for (int i = 0; i < ntop_ctrys && n < PIE_PARTS - 1; i++) {
        const country_code *c = top_ctrys[i];
        if (c == nullptr || c->count == 0)
            continue;
        shown[n] = c;
        parts[n++] = c->count;
        sum += c->count;
    }
    double rest = t_hit > sum ? t_hit - sum : 0;
    parts[PIE_PARTS - 1] = rest;
    char title[200];
    snprintf(title, sizeof title, "%s %s %d", page_text(msg_ctry_use),
             page_text(l_month[cur_month - 1]), cur_year);
    chart_open("pie", title, PIE_SIZE, PIE_SIZE);
    for (int i = 0; i < n; i++) {
        put_text(shown[i]->desc);
        fputs(": ", out_fp);
        put_text(msg_h_hits);
        fprintf(out_fp, " %s (%s)%s", count_text(shown[i]->count).s,
                share_text(shown[i]->count, t_hit).s, i + 1 < n || rest > 0 ? "; " : "");
    }
    if (rest > 0) {
        put_text(msg_h_other);
        fputs(": ", out_fp);
        put_text(msg_h_hits);
        fprintf(out_fp, " %s (%s)", count_text((unsigned long long)rest).s,
                share_text(rest, t_hit).s);
    }
    pie_parts(parts, PIE_PARTS, t_hit);
    fputs("<ul class=\"legend\">", out_fp);
    for (int i = 0; i < n; i++) {
        fprintf(out_fp, "<li><span class=\"sw p%d\"></span>", i);
        put_text(shown[i]->desc);
        fprintf(out_fp, " %s</li>", share_text(shown[i]->count, t_hit).s);
    }
    if (rest > 0) {
        fprintf(out_fp, "<li><span class=\"sw p%d\"></span>", PIE_PARTS - 1);
        put_text(msg_h_other);
        fprintf(out_fp, " %s</li>", share_text(rest, t_hit).s);
    }
    fputs("</ul>\n", out_fp);
    chart_close();
}

void modern_countries(const month_rows *r)
{
    modern_section_open("TOPCTRYS", 1);
    put_text(msg_top_top);
    fprintf(out_fp, " %s ", count_text((unsigned long long)r->countries).s);
    put_text(msg_top_of);
    fprintf(out_fp, " %s ", count_text((unsigned long long)r->countries_with_hits).s);
    put_text(msg_top_c);
    modern_heading_end();
    fputs("<div class=\"pair\">\n", out_fp);
    country_pie();
    modern_table_open("TOPCTRYS");
    top_columns(1, 1, msg_h_ctry);
    int pos = 0;
    for (int i = 0; i < ntop_ctrys; i++) {
        const country_code *c = top_ctrys[i];
        if (c == nullptr || c->count == 0)
            continue;
        row_open(0);
        hit_cells(++pos, c->count);
        file_byte_cells(c->files, c->xfer);
        name_cell_open();
        put_text(c->desc);
        name_cell_close();
        row_close();
    }
    fputs("</tbody>\n", out_fp);
    modern_table_close();
    fputs("</div>\n", out_fp);
    modern_section_close();
}

void modern_notfound(const month_rows *r)
{
    top_heading("TOPNOTFOUND", 1, (unsigned long)r->notfound, nf_htab.total, msg_top_nf);
    top_columns(0, 0, msg_h_url, msg_h_nfref);
    for (int i = 0; i < r->notfound; i++) {
        const fnode *p = top_notfound.slot[i];
        row_open(0);
        hit_cells(i + 1, p->count);
        plain_name(p->string, p->flag);  // no link: it would lead to the missing page again
        const fref *ref = top_fref(p);
        referrer_name(ref != nullptr ? ref->string : "", NODE_NORMAL);
        row_close();
    }
    top_end();
}

// A table of browsers, systems or robots.
static void kind_table(const char *anchor, const knode_table *t, knode *const *slots, int rows,
                       const char *what, const char *name_head)
{
    top_heading(anchor, 0, (unsigned long)rows, t->total, what);
    top_columns(1, 1, name_head);
    for (int i = 0; i < rows; i++) {
        const knode *p = slots[i];
        row_open(0);
        hit_cells(i + 1, p->count);
        file_byte_cells(p->files, p->xfer);
        plain_name(p->string, NODE_NORMAL);
        row_close();
    }
    top_end();
}

void modern_browsers(const month_rows *r)
{
    kind_table("TOPBROWSERS", &br_htab, top_browsers.slot, r->browsers, msg_top_b, msg_h_browser);
}

void modern_systems(const month_rows *r)
{
    kind_table("TOPSYSTEMS", &os_htab, top_systems.slot, r->systems, msg_top_os, msg_h_os);
}

void modern_robots(const month_rows *r)
{
    kind_table("TOPROBOTS", &bot_htab, top_robots.slot, r->robots, msg_top_rb, msg_h_robot);
}
