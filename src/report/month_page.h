// report/month_page.h -- the monthly report page and its sections.
#pragma once

#include <cstdint>

// Writes usage_MMY.html with its graphs and stores the month in the history.
// 0 = written, 1 = the page could not be written.
int write_month_html();
void month_links();
void month_total_table();
void daily_total_table();
void hourly_total_table();
// Each top_*_table chooses its entries by a walk over the month's table and
// writes its section; each write_top_* writes the section of the rows
// chosen before (filled: the rows of its top array filled).
void top_sites_table();
void top_urls_table();
void top_refs_table();
void top_agents_table();
void top_ctry_table();
void write_top_urls(int filled);
void write_top_refs(int filled);
void write_top_agents(int filled);
void write_top_notfound(int filled);
void write_top_browsers(int filled);
void write_top_systems(int filled);
void write_top_robots(int filled);
// The tables of URLs not found, browsers, operating systems and robots
// (kind_tables.cpp), each written only when it has a row.
void top_notfound_table();
void top_browsers_table();
void top_systems_table();
void top_robots_table();
// The monthly page walks the month's sites once for two sections: select_sites
// fills top_sites (returning the rows filled) and, when with_countries is
// set, adds every site to its country on the way; write_top_sites and
// write_ctry_table then write the two sections from that.
struct hnode;
struct month_rows;
int select_sites(int with_countries);
void write_top_sites(int filled);
void write_ctry_table();
void add_site_to_country(const hnode *p);  // a group site adds nothing
// The row of ctry a site adds to, -1 for a group site (which adds nothing).
int country_row_of(const hnode *p);
int country_table_wanted();
// Fills top_ctrys from the countries' sums and sets r->countries and
// r->countries_with_hits. The same sums give the same slots however often
// it is called.
void choose_countries(month_rows *r);

// What a month's close draws and chooses before the page is written: its
// daily and hourly graphs (names and titles), and the rows of every top
// table (the slots of top_sites, top_urls ... filled) with the countries'
// sums.
struct month_graph_files {
    char daily_name[64], hourly_name[64];
    char daily_title[160], hourly_title[160];
};
struct month_rows {
    int sites, urls, refs, agents, notfound, browsers, systems, robots;
    int countries;             // slots of top_ctrys with hits (choose_countries)
    int countries_with_hits;   // entries of ctry with hits
};
// Threads a month's close may run beside the main thread (0: none). The
// driver sets it for a run on the threaded record path; the choice of rows
// and the graphs are then shared out among them, each table and each range
// of the sites' buckets a job of its own, and come out as one thread makes
// them (month_rows.cpp).
extern int close_threads;
// Draws the graphs of g (the hourly one while hourly_graph is set; none
// when g is null, as for the modern page, which draws its own) and chooses
// rows into r. What the graphs say comes out in their order.
void draw_and_choose(const month_graph_files *g, month_rows *r);

// Percentage of v in t, 0 when v or t is 0.
double pct(double v, double t);
// Days from f_day to l_day inclusive, never below 1 (the divisor of the averages).
unsigned long month_days();
// The most hits of a day of the month.
uint32_t month_max_day();
// The last day the daily table shows: the last day with records, 1 to 31.
int last_table_day();
// Writes usage_YYYYMM.json from the rows chosen; 0 = written, 1 = not
// (reported). The modern page (modern_month.cpp) is written likewise.
int write_month_json(const month_rows *r);
int write_modern_month(const char *page_name, const month_rows *r);
