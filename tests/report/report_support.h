// tests/report/report_support.h -- shared set-up of the report tests: a fixed
// clock and zone, a fresh temporary output directory as the current one, the
// globals back at their defaults, and capture of out_fp into a string.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/settings.h"
#include "driver/reset.h"
#include "persist/history.h"
#include "report/page.h"
#include "support/run_program.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/nlist.h"

// Defaults for every global the pages read; the top tables are switched off
// so that pages compared whole do not depend on them.
inline void reset_report_globals(const char *epoch)
{
    setenv("TZ", "UTC", 1);
    tzset();
    if (epoch != nullptr)
        setenv("SOURCE_DATE_EPOCH", epoch, 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
    reset_settings();
    reset_lists();
    reset_run();
    hname = "www.example.com";
    ntop_sites = ntop_urls = ntop_refs = ntop_agents = ntop_ctrys = 0;
    cur_year = 1999;
    cur_month = 3;
    out_fp = nullptr;
}

// out_fp pointed at a memory stream; end_capture returns what was written.
struct capture {
    char *buf = nullptr;
    size_t len = 0;
};

inline void begin_capture(capture *c)
{
    out_fp = open_memstream(&c->buf, &c->len);
}

inline std::string end_capture(capture *c)
{
    fclose(out_fp);
    out_fp = nullptr;
    std::string s(c->buf != nullptr ? c->buf : "", c->len);
    free(c->buf);
    c->buf = nullptr;
    return s;
}

// The March 1999 month of the page fixtures: records on days 3 and 5 only,
// no user agents, three response codes.
inline void fill_march_1999()
{
    cur_year = 1999;
    cur_month = 3;
    f_day = 3;
    l_day = 5;
    tm_hit[2] = 100; tm_file[2] = 80;  tm_site[2] = 3; tm_xfer[2] = 20480;
    tm_hit[4] = 300; tm_file[4] = 220; tm_site[4] = 5; tm_xfer[4] = 51812;
    th_hit[9] = 100;  th_file[9] = 80;   th_xfer[9] = 20480;
    th_hit[14] = 300; th_file[14] = 220; th_xfer[14] = 51812;
    t_hit = 400; t_file = 300; t_site = 6; t_url = 12; t_ref = 4; t_agent = 0;
    t_xfer = 72292;
    mh_hit = 170;
    response[resp_row(200)].count = 300;
    response[resp_row(304)].count = 60;
    response[resp_row(404)].count = 40;
}

// 21-Mar-1999 07:06 UTC
static const char *const march_epoch = "922000000";
