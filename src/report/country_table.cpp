// report/country_table.cpp -- the usage-by-country section of the monthly
// page: the month's sites summed per country, the pie chart of the ten
// largest and the table of the top countries.
//
// The selection offers the table's entries in table order and puts each in
// front of the first slot holding strictly fewer hits, so among equal counts
// the entry earlier in the table stands first. Entries without hits fill the
// slots that countries with hits leave free; with more slots than entries the
// rest stay empty and are passed over.
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "geo/geo.h"
#include "graphs/graphs.h"
#include "lang/lang.h"
#include "report/month_page.h"
#include "report/page.h"
#include "report/top_heads.h"
#include "tally/counters.h"
#include "tally/country.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/walk.h"

enum { PIE_SLICES = 10 };

// The site's country: by the last label of its name, and for a numeric
// address, while a location database is open, by the database's country of
// that address. Host names never reach the database, and an address the
// database does not know, or whose code the table lacks, stays in entry 0.
static int country_of_site(const char *name)
{
    int c = ctry_of_site(name);
    char code[GEO_CODE_SIZE];
    if (c == 0 && geo_country(name, code))  // 0 while no database is open
        c = ctry_of_code(code);
    return c;
}

int country_row_of(const hnode *p)
{
    if (p->flag == NODE_GROUP)
        return -1;
    int c = country_of_site(p->string);
    return c < 0 || c >= COUNTRY_ROWS ? 0 : c;
}

// Adds a site of the month to its country; hidden sites count, groups do not.
// Called in walking order, so the byte sums add up as they always have.
void add_site_to_country(const hnode *p)
{
    int c = country_row_of(p);
    if (c < 0)
        return;
    ctry[c].count += p->count;
    ctry[c].files += p->files;
    ctry[c].xfer += p->xfer;
}

// Fills the n slots; returns the number of countries with hits.
static int select_countries(country_code **slots, int n)
{
    memset(slots, 0, sizeof *slots * (size_t)n);
    int with_hits = 0;
    int filled = 0;
    for (int e = 0; e < COUNTRY_ROWS; e++) {
        country_code *c = &ctry[e];
        if (c->count != 0)
            with_hits++;
        int i = 0;
        while (i < filled && slots[i]->count >= c->count)
            i++;
        if (i >= n)
            continue;
        int last = filled < n ? filled : n - 1;
        memmove(&slots[i + 1], &slots[i], sizeof *slots * (size_t)(last - i));
        slots[i] = c;
        if (filled < n)
            filled++;
    }
    return with_hits;
}

static void draw_pie(const char *fname)
{
    uint32_t values[PIE_SLICES] = {};
    const char *labels[PIE_SLICES];
    for (int i = 0; i < PIE_SLICES; i++)
        labels[i] = "";
    for (int i = 0; i < PIE_SLICES && i < ntop_ctrys; i++) {
        if (top_ctrys[i] == nullptr)
            continue;
        values[i] = top_ctrys[i]->count;
        if (top_ctrys[i]->desc)
            labels[i] = graph_text(top_ctrys[i]->desc);
    }
    char title[160];
    const char *month = cur_month >= 1 && cur_month <= 12 ? graph_text(l_month[cur_month - 1]) : "";
    snprintf(title, sizeof title, "%s %s %d", graph_text(msg_ctry_use), month, cur_year);
    pie_chart(fname, title, t_hit, values, labels);
}

int country_table_wanted() { return top_ctrys != nullptr && ntop_ctrys > 0; }

void choose_countries(month_rows *r)
{
    r->countries = r->countries_with_hits = 0;
    if (!country_table_wanted())
        return;
    r->countries_with_hits = select_countries(top_ctrys, ntop_ctrys);
    for (int i = 0; i < ntop_ctrys; i++)
        if (top_ctrys[i] != nullptr && top_ctrys[i]->count != 0)
            r->countries++;
}

void top_ctry_table()
{
    if (!country_table_wanted())
        return;
    table_walk<hnode> w;
    walk_begin(&w, &sm_htab);
    for (hnode *p; (p = walk_next(&w)) != nullptr;)
        add_site_to_country(p);
    write_ctry_table();
}

void write_ctry_table()
{
    if (!country_table_wanted())
        return;
    month_rows r;
    choose_countries(&r);

    char fname[48];
    snprintf(fname, sizeof fname, "ctry_usage_%02d%d.gif", cur_month, cur_year % 100);
    draw_pie(fname);

    fputs("<A NAME=\"TOPCTRYS\"></A>\n", out_fp);
    fprintf(out_fp, "<IMG SRC=\"%s\" ALT=\"Country Usage\" HEIGHT=300 WIDTH=512><P>\n", fname);

    write_top_heading(8, (unsigned long)r.countries, (unsigned long)r.countries_with_hits,
                      msg_top_c);
    write_top_columns(1, 1, msg_h_ctry);
    for (int i = 0; i < ntop_ctrys; i++) {
        const country_code *c = top_ctrys[i];
        if (c == nullptr || c->count == 0)
            continue;
        // The bytes' share is taken from the total in single precision.
        fputs("<TR>", out_fp);
        write_share_cells(i + 1, c->count, c->files, c->xfer, pct((float)c->xfer, t_xfer));
        fputs(c->desc ? page_text(c->desc) : "", out_fp);
        write_name_end();
    }
    write_top_end();
}
