// report/month_page.h -- the monthly report page and its sections.
#pragma once

// Writes usage_MMY.html with its graphs and stores the month in the history.
// 0 = written, 1 = the page could not be written.
int write_month_html();
void month_links();
void month_total_table();
void daily_total_table();
void hourly_total_table();
// Each top_*_table chooses its entries by a walk over the month's table and
// writes its section.
void top_sites_table();
void top_urls_table();
void top_refs_table();
void top_agents_table();
void top_ctry_table();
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
int select_sites(int with_countries);
void write_top_sites(int filled);
void write_ctry_table();
void add_site_to_country(const hnode *p);  // a group site adds nothing
int country_table_wanted();
// Percentage of v in t, 0 when v or t is 0.
double pct(double v, double t);
// Days from f_day to l_day inclusive, never below 1 (the divisor of the averages).
unsigned long month_days();
