// report/top_tables.cpp -- placeholder until the top tables exist.
#include "report/month_page.h"

void top_sites_table() {}
void top_urls_table() {}
void top_refs_table() {}
void top_agents_table() {}
