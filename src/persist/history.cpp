// persist/history.cpp -- placeholder until the history file exists.
#include "persist/history.h"

int hist_month[12], hist_year[12];
uint32_t hist_hit[12], hist_files[12], hist_site[12];
double hist_xfer[12];
int hist_fday[12], hist_lday[12];

void get_history() {}
void put_history() {}
void read_history_line(const char *) {}
int hist_days(int slot)
{
    int d = hist_lday[slot] - hist_fday[slot] + 1;
    return d < 1 ? 1 : d;
}
