// report/month_tables.cpp -- the table of a month's tables (month_tables.h),
// in the order of the page.
#include "report/month_tables.h"

#include "base/settings.h"
#include "lang/lang.h"
#include "tally/counters.h"

// Pairs each table of the month with a test for the modern page, a JSON setting and its two
// writers. The tests read the settings and totals when called, and most also want at least one
// chosen row. The two outputs can differ: with ntop_sites 10 and r->sites 0 the page leaves the
// sites out, while the JSON condition still holds.
static int always(const month_rows *) { return 1; }
static int hours_shown(const month_rows *) { return hourly_graph || hourly_stats; }
static int sites_shown(const month_rows *r) { return ntop_sites && r->sites > 0; }
static int urls_shown(const month_rows *r) { return ntop_urls && r->urls > 0; }
// t_ref is tested as well, the same condition under which write_top_refs writes nothing.
static int refs_shown(const month_rows *r) { return ntop_refs && t_ref && r->refs > 0; }
static int agents_shown(const month_rows *r) { return ntop_agents && t_agent && r->agents > 0; }
static int countries_shown(const month_rows *r)
{
    return country_table_wanted() && r->countries > 0;
}
static int notfound_shown(const month_rows *r) { return ntop_notfound && r->notfound > 0; }
static int browsers_shown(const month_rows *r) { return ntop_browsers && r->browsers > 0; }
static int systems_shown(const month_rows *r) { return ntop_systems && r->systems > 0; }
static int robots_shown(const month_rows *r) { return ntop_robots && r->robots > 0; }

// Links and settings are held by address, so a text or limit changed at run time is seen at the
// next read. HOURSTATS has a null setting, so its JSON does not depend on hours_shown.
const month_table month_tables[] = {
    {"TOTALS", nullptr, always, nullptr, modern_totals, json_totals},
    {"DAYSTATS", &msg_hlnk_ds, always, nullptr, modern_days, json_days},
    {"HOURSTATS", &msg_hlnk_hs, hours_shown, nullptr, modern_hours, json_hours},
    {"TOPSITES", &msg_hlnk_s, sites_shown, &ntop_sites, modern_sites, json_sites},
    {"TOPURLS", &msg_hlnk_u, urls_shown, &ntop_urls, modern_urls, json_urls},
    {"TOPREFS", &msg_hlnk_r, refs_shown, &ntop_refs, modern_refs, json_refs},
    {"TOPAGENTS", &msg_hlnk_a, agents_shown, &ntop_agents, modern_agents, json_agents},
    {"TOPCTRYS", &msg_hlnk_c, countries_shown, &ntop_ctrys, modern_countries, json_countries},
    {"TOPNOTFOUND", &msg_hlnk_nf, notfound_shown, &ntop_notfound, modern_notfound, json_notfound},
    {"TOPBROWSERS", &msg_hlnk_b, browsers_shown, &ntop_browsers, modern_browsers, json_browsers},
    {"TOPSYSTEMS", &msg_hlnk_os, systems_shown, &ntop_systems, modern_systems, json_systems},
    {"TOPROBOTS", &msg_hlnk_rb, robots_shown, &ntop_robots, modern_robots, json_robots},
};
// Must stay in this file, where the array's size is known: the header declares it without bounds.
const int month_table_count = (int)(sizeof month_tables / sizeof month_tables[0]);
