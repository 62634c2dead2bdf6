// report/modern_month.cpp -- the month's page in the modern style: the same
// name, sections, anchors and figures as the classic page, from the rows
// the month's close chose; each section is a row of month_tables, so the
// bar of links names just the sections the page has.
#include <cstdio>

#include "base/settings.h"
#include "lang/lang.h"
#include "report/modern_page.h"
#include "report/month_tables.h"
#include "report/page.h"
#include "tally/current_time.h"

static void write_modern_body(const month_rows *r)
{
    modern_links_open();
    fputs("<li><a href=\"index.html\">", out_fp);
    put_text(msg_main_per);
    fputs("</a></li>\n", out_fp);
    for (int t = 0; t < month_table_count; t++) {
        const month_table *mt = &month_tables[t];
        if (mt->link != nullptr && mt->on_page(r))
            modern_link(mt->anchor, *mt->link);
    }
    modern_links_close();
    for (int t = 0; t < month_table_count; t++)
        if (month_tables[t].on_page(r))
            month_tables[t].modern(r);
}

int write_modern_month(const char *page_name, const month_rows *r)
{
    safe_file sf = {};
    out_fp = open_report_file(&sf, page_name, page_name);
    if (out_fp == nullptr)
        return 1;
    char period[160], json_name[64];
    snprintf(period, sizeof period, "%s %d", page_text(l_month[cur_month - 1]), cur_year);
    snprintf(json_name, sizeof json_name, "usage_%04d%02d.json", cur_year, cur_month);
    modern_open(period, json_output ? json_name : nullptr);
    write_modern_body(r);
    modern_close();
    out_fp = nullptr;
    return commit_report_file(&sf, page_name);
}
