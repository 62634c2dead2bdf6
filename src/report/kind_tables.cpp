// report/kind_tables.cpp -- the top URLs not found, browsers, operating
// systems and robots of the monthly page.
//
// Each is chosen like the other top tables: one walk over the month's table
// (buckets 0..2047, each chain from its head) into its N slots, in descending
// order of hits; a node goes in front of the first slot whose count is less
// than or equal to its own, so of equal counts the one met later in the walk
// stands first. Hidden URLs are left out. The layout, colours and escaping
// are those of the other top tables.
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "lang/lang.h"
#include "report/month_page.h"
#include "report/page.h"
#include "report/top_heads.h"
#include "report/top_select.h"
#include "tally/counters.h"
#include "tally/kinds.h"

void top_notfound_table()
{
    write_top_notfound(select_top(nf_htab.bucket, &top_notfound, ntop_notfound));
}

void write_top_notfound(int filled)
{
    if (filled == 0)
        return;
    fputs("<A NAME=\"TOPNOTFOUND\"></A>\n", out_fp);
    write_top_heading(5, (unsigned long)filled, nf_htab.total, msg_top_nf);
    // Two name columns: the URL and the referrer that led to it most often.
    write_top_columns(0, 0, msg_h_url, msg_h_nfref);
    for (int i = 0; i < filled; i++) {
        const fnode *p = top_notfound.slot[i];
        fputs("<TR>\n", out_fp);
        write_hit_cells(i + 1, p->count);
        // Plain text: a link would only lead to the missing page again.
        write_html_escaped(p->string);
        fputs("</FONT></TD>\n<TD ALIGN=left><FONT SIZE=\"-1\">", out_fp);
        const fref *r = top_fref(p);
        if (r != nullptr)
            write_referrer(r->string);
        write_name_end();
    }
    write_top_end();
}

// A table of browsers, systems or robots, of its rows filled: hits, files
// and kilobytes with their shares, then the name.
static void write_kind_table(const knode_table *t, knode *const *slots, int filled,
                             const char *anchor, const char *what, const char *name_head)
{
    if (filled == 0)
        return;
    fprintf(out_fp, "<A NAME=\"%s\"></A>\n", anchor);
    write_top_heading(8, (unsigned long)filled, t->total, what);
    write_top_columns(1, 1, name_head);
    for (int i = 0; i < filled; i++) {
        const knode *p = slots[i];
        fputs("<TR>\n", out_fp);
        write_share_cells(i + 1, p->count, p->files, p->xfer, pct(p->xfer, t_xfer));
        write_html_escaped(p->string);
        write_name_end();
    }
    write_top_end();
}

void write_top_browsers(int filled)
{
    write_kind_table(&br_htab, top_browsers.slot, filled, "TOPBROWSERS", msg_top_b, msg_h_browser);
}

void write_top_systems(int filled)
{
    write_kind_table(&os_htab, top_systems.slot, filled, "TOPSYSTEMS", msg_top_os, msg_h_os);
}

void write_top_robots(int filled)
{
    write_kind_table(&bot_htab, top_robots.slot, filled, "TOPROBOTS", msg_top_rb, msg_h_robot);
}

void top_browsers_table()
{
    write_top_browsers(select_top(br_htab.bucket, &top_browsers, ntop_browsers));
}

void top_systems_table() { write_top_systems(select_top(os_htab.bucket, &top_systems, ntop_systems)); }

void top_robots_table() { write_top_robots(select_top(bot_htab.bucket, &top_robots, ntop_robots)); }
