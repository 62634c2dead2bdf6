// report/month_tables.h -- the tables of a month's page, one row each, as
// the modern page and the JSON copy write them from the rows the month's
// close chose (month_rows). A table added later is one more row: its
// anchor and link, when the page shows it, and its writer for each.
// The classic page keeps its own order of calls (month_page.cpp).
#pragma once

#include "report/json_out.h"
#include "report/month_page.h"

struct month_table {
    const char *anchor;       // its id on the page, which the bar of links points at
    const char *const *link;  // the catalogue text of its link; null: no link
    // Whether the modern page has it this month (it is on and has rows).
    int (*on_page)(const month_rows *r);
    // The JSON file has it while *setting is not 0; null: always.
    const int *setting;
    void (*modern)(const month_rows *r);            // writes its section to out_fp
    void (*json)(json_out *j, const month_rows *r);  // writes its members
};

extern const month_table month_tables[];
extern const int month_table_count;

// The sections of the modern page (modern_tables.cpp, modern_days.cpp).
void modern_totals(const month_rows *r);
void modern_days(const month_rows *r);
void modern_hours(const month_rows *r);
void modern_sites(const month_rows *r);
void modern_urls(const month_rows *r);
void modern_refs(const month_rows *r);
void modern_agents(const month_rows *r);
void modern_countries(const month_rows *r);
void modern_notfound(const month_rows *r);
void modern_browsers(const month_rows *r);
void modern_systems(const month_rows *r);
void modern_robots(const month_rows *r);

// The members of the JSON file (month_json.cpp).
void json_totals(json_out *j, const month_rows *r);
void json_days(json_out *j, const month_rows *r);
void json_hours(json_out *j, const month_rows *r);
void json_sites(json_out *j, const month_rows *r);
void json_urls(json_out *j, const month_rows *r);
void json_refs(json_out *j, const month_rows *r);
void json_agents(json_out *j, const month_rows *r);
void json_countries(json_out *j, const month_rows *r);
void json_notfound(json_out *j, const month_rows *r);
void json_browsers(json_out *j, const month_rows *r);
void json_systems(json_out *j, const month_rows *r);
void json_robots(json_out *j, const month_rows *r);
