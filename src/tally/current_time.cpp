// tally/current_time.cpp -- the current position in time (see current_time.h).
#include "tally/current_time.h"

#include <cstdio>

#include "base/settings.h"

// Written for every record (see LINE_APART).
LINE_APART int cur_year, cur_month, cur_day, cur_hour, cur_min, cur_sec;
LINE_APART int check_dup;
char cur_tstamp[16] = "00000000000000";

void reset_current_time()
{
    cur_year = cur_month = cur_day = cur_hour = cur_min = cur_sec = 0;
    check_dup = 0;
    snprintf(cur_tstamp, sizeof cur_tstamp, "%s", "00000000000000");
}
