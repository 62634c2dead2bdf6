// report/month_page.cpp -- placeholder until the monthly page exists.
#include "report/month_page.h"

int write_month_html() { return 0; }
void month_links() {}
void month_total_table() {}
void daily_total_table() {}
void hourly_total_table() {}
double pct(double v, double t) { return v == 0 || t == 0 ? 0.0 : v / t * 100.0; }
