// report/country_table.cpp -- placeholder until the country section exists.
#include "report/month_page.h"

void top_ctry_table() {}
