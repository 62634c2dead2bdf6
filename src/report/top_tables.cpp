// report/top_tables.cpp -- the top sites, URLs, referrers and user agents of
// the monthly page.
//
// Each table is chosen by one walk over the month's tally table (buckets
// 0..2047, each chain from its head) into the slots of its top rows, N at
// most, kept in descending order of hits without gaps. A node goes in front of the
// first slot holding a count less than or equal to its own, so among equal
// counts the node met later in the walk stands first. Hidden nodes are
// skipped; group nodes compete like any other. The slots only point at the
// nodes: nothing is copied, and the slots grow only with the rows filled.
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "lang/lang.h"
#include "report/month_page.h"
#include "report/page.h"
#include "report/top_heads.h"
#include "report/top_select.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/walk.h"

static void write_row_start(int flag)
{
    if (shade_groups && flag == NODE_GROUP)
        fprintf(out_fp, "<TR BGCOLOR=\"%s\">\n", "#D0D0E0");
    else
        fputs("<TR>\n", out_fp);
}

// A name as text: bold for a group entry when highlighting is on.
static void write_plain_name(const char *name, int flag)
{
    if (flag == NODE_GROUP && hlite_groups) {
        fputs("<STRONG>", out_fp);
        write_html_escaped(name);
        fputs("</STRONG>", out_fp);
    } else {
        write_html_escaped(name);
    }
}

int select_sites(int with_countries)
{
    if (!with_countries)
        return select_top(sm_htab.bucket, &top_sites, ntop_sites);
    int n = ntop_sites;
    clear_top_slots(&top_sites);
    int filled = 0;
    table_walk<hnode> w;
    walk_begin(&w, &sm_htab);
    for (hnode *p; (p = walk_next(&w)) != nullptr;) {
        add_site_to_country(p);  // hidden sites too
        if (n > 0 && p->flag != NODE_HIDDEN)
            offer_top_row(&top_sites, &n, &filled, p);
    }
    return filled;
}

void top_sites_table() { write_top_sites(select_sites(0)); }

void write_top_sites(int filled)
{
    if (filled == 0)
        return;
    fputs("<A NAME=\"TOPSITES\"></A>\n", out_fp);
    write_top_heading(8, (unsigned long)filled, t_site, msg_top_s);
    write_top_columns(1, 1, msg_h_hname);
    for (int i = 0; i < filled; i++) {
        const hnode *p = top_sites.slot[i];
        write_row_start(p->flag);
        write_share_cells(i + 1, p->count, p->files, p->xfer, pct(p->xfer, t_xfer));
        write_plain_name(p->string, p->flag);
        write_name_end();
    }
    write_top_end();
}

void top_urls_table() { write_top_urls(select_top(um_htab.bucket, &top_urls, ntop_urls)); }

void write_top_urls(int filled)
{
    if (filled == 0)
        return;
    fputs("<A NAME=\"TOPURLS\"></A>\n", out_fp);
    write_top_heading(6, (unsigned long)filled, t_url, msg_top_u);
    write_top_columns(0, 1, msg_h_url);
    for (int i = 0; i < filled; i++) {
        const unode *p = top_urls.slot[i];
        write_row_start(p->flag);
        fprintf(out_fp,
                "<TD ALIGN=center><FONT SIZE=\"-1\"><B>%d</B></FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%lu</B></FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-1\"><B>%.0f</B></FONT></TD>\n"
                "<TD ALIGN=right><FONT SIZE=\"-2\">%3.02f%%</FONT></TD>\n"
                "<TD ALIGN=left><FONT SIZE=\"-1\">",
                i + 1, (unsigned long)p->count, pct(p->count, t_hit), p->xfer / 1024,
                pct(p->xfer, t_xfer));
        // Only a path on the reported host becomes a link: anything else
        // would turn "http://host" + URL into an address on another host.
        if (p->flag != NODE_GROUP && p->string[0] == '/') {
            fputs("<A HREF=\"http://", out_fp);
            write_html_escaped(hname ? hname : "");
            write_html_escaped(p->string);
            fputs("\">", out_fp);
            write_html_escaped(p->string);
            fputs("</A>", out_fp);
        } else {
            write_plain_name(p->string, p->flag);
        }
        write_name_end();
    }
    write_top_end();
}

void top_refs_table()
{
    if (t_ref != 0)
        write_top_refs(select_top(rm_htab.bucket, &top_refs, ntop_refs));
}

void write_top_refs(int filled)
{
    if (t_ref == 0 || filled == 0)
        return;
    fputs("<A NAME=\"TOPREFS\"></A>\n", out_fp);
    write_top_heading(4, (unsigned long)filled, t_ref, msg_top_r);
    write_top_columns(0, 0, msg_h_ref);
    for (int i = 0; i < filled; i++) {
        const rnode *p = top_refs.slot[i];
        write_row_start(p->flag);
        write_hit_cells(i + 1, p->count);
        if (p->flag != NODE_GROUP)
            write_referrer(p->string);
        else
            write_plain_name(p->string, p->flag);
        write_name_end();
    }
    write_top_end();
}

void top_agents_table()
{
    if (t_agent != 0)
        write_top_agents(select_top(am_htab.bucket, &top_agents, ntop_agents));
}

void write_top_agents(int filled)
{
    if (t_agent == 0 || filled == 0)
        return;
    fputs("<A NAME=\"TOPAGENTS\"></A>\n", out_fp);
    write_top_heading(4, (unsigned long)filled, t_agent, msg_top_a);
    write_top_columns(0, 0, msg_h_agent);
    for (int i = 0; i < filled; i++) {
        const anode *p = top_agents.slot[i];
        write_row_start(p->flag);
        write_hit_cells(i + 1, p->count);
        write_plain_name(p->string, p->flag);
        write_name_end();
    }
    write_top_end();
}
