// report/month_page.h -- the monthly report page and its sections.
#pragma once

// Writes usage_MMY.html with its graphs and stores the month in the history.
// 0 = written, 1 = the page could not be written.
int write_month_html();
void month_links();
void month_total_table();
void daily_total_table();
void hourly_total_table();
void top_sites_table();
void top_urls_table();
void top_refs_table();
void top_agents_table();
void top_ctry_table();
// Percentage of v in t, 0 when v or t is 0.
double pct(double v, double t);
// Days from f_day to l_day inclusive, never below 1 (the divisor of the averages).
unsigned long month_days();
