// driver/process.cpp -- placeholder
#include "driver/process.h"
// Defines the time fields, zero at start, and the fourteen-digit stamp, whose sixteen bytes leave
// room for its terminator.
int cur_year, cur_month, cur_day, cur_hour, cur_min, cur_sec;
int check_dup;
char cur_tstamp[16] = "00000000000000";
const char *const log_month[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
void process_record() {}
void reset_process() {}
