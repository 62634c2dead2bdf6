// report/month_json.cpp -- usage_YYYYMM.json: every figure of a month's page
// as numbers, from the rows its close chose. Each table writes its own
// members (a row of month_tables); names from the log are JSON strings in
// well-formed UTF-8, catalogue texts in UTF-8 like the pages. Bytes are
// given whole, not as the pages' kilobytes; shares are not given, since
// each is a figure over the month's total.
#include <ctime>

#include "base/settings.h"
#include "lang/lang.h"
#include "report/json_files.h"
#include "report/month_tables.h"
#include "report/page.h"
#include "tally/counters.h"
#include "tally/country.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"

// The "version" member is JSON_VERSION, the number of the format; the program's own version is
// inside "program".
void json_document_head(json_out *j)
{
    json_count(j, "version", JSON_VERSION);
    char program[64];
    snprintf(program, sizeof program, "statmill %s-%s", version, editlvl);
    json_text(j, "program", program);
    cur_time();  // sets now, the time the pages show
    // Stays empty when the time cannot be converted, so "generated" is then an empty string and
    // not a missing member. The time is UTC, as its closing Z says.
    char when[32] = "";
    struct tm tm;
    if (gmtime_r(&now, &tm) != nullptr)
        strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    json_text(j, "generated", when);
    json_text(j, "host", hname != nullptr ? hname : "");
    json_text(j, "title", msg_title != nullptr ? msg_title : page_text(msg_title_default));
}

// The rows of month_tables are called through one signature, so this takes the month's rows
// although its figures come from the global counters.
void json_totals(json_out *j, const month_rows *)
{
    // Divides both averages below, so it must not be 0. The averages drop their fraction: 1000
    // hits in 31 days give 32 a day and 1000 / 744 = 1 an hour.
    unsigned long days = month_days();
    json_object(j, "totals", 0);
    json_count(j, "hits", t_hit);
    json_count(j, "files", t_file);
    json_whole(j, "bytes", t_xfer);
    json_count(j, "sites", t_site);
    json_count(j, "urls", t_url);
    // Written even when 0, as is the count of agents, while the HTML totals leave out such rows; a
    // reader can count on both members.
    json_count(j, "referrers", t_ref);
    json_count(j, "agents", t_agent);
    json_count(j, "max_hits_per_day", month_max_day());
    json_count(j, "avg_hits_per_day", t_hit / days);
    json_count(j, "max_hits_per_hour", mh_hit);
    json_count(j, "avg_hits_per_hour", t_hit / (days * 24));
    json_close(j);
    json_array(j, "response_codes", 0);
    for (int i = 0; i < RESPONSE_ROWS; i++) {
        const response_code &rc = response[i];
        // Only codes that occurred are listed, so a reader must take a missing code as 0 hits.
        if (rc.count == 0)
            continue;
        json_object(j, nullptr, 1);
        if (i == 0)
            json_null(j, "code");  // the codes that have no row of their own
        else
            json_count(j, "code", (unsigned long long)resp_code_of_row(i));
        json_text(j, "text", rc.desc != nullptr ? page_text(rc.desc) : "");
        json_count(j, "hits", rc.count);
        json_close(j);
    }
    json_close(j);
}

void json_days(json_out *j, const month_rows *)
{
    json_array(j, "days", 0);
    // Days run without gaps up to this one, and a day without hits is written with zeros. The
    // counters are indexed from 0, so day 1 is tm_hit[0].
    int last = last_table_day();
    for (int i = 0; i < last; i++) {
        json_object(j, nullptr, 1);
        json_count(j, "day", (unsigned long long)(i + 1));
        json_count(j, "hits", tm_hit[i]);
        json_count(j, "files", tm_file[i]);
        json_count(j, "sites", tm_site[i]);
        json_whole(j, "bytes", tm_xfer[i]);
        json_close(j);
    }
    json_close(j);
}

// The array has 24 entries, hour 0 first, quiet hours included.
void json_hours(json_out *j, const month_rows *)
{
    json_array(j, "hours", 0);
    for (int h = 0; h < 24; h++) {
        json_object(j, nullptr, 1);
        json_count(j, "hour", (unsigned long long)h);
        json_count(j, "hits", th_hit[h]);
        json_count(j, "files", th_file[h]);
        json_whole(j, "bytes", th_xfer[h]);
        json_close(j);
    }
    json_close(j);
}

// Opens a top table's member: its number of distinct entries, then its rows.
static void open_top(json_out *j, const char *key, unsigned long long total)
{
    // Leaves two levels open, the object and its "rows" array, so each call needs a close_top
    // after the last row. The total counts the entries of the whole table and may be larger than
    // the number of rows.
    json_object(j, key, 0);
    json_count(j, "total", total);
    json_array(j, "rows", 0);
}

static void close_top(json_out *j)
{
    json_close(j);  // rows
    json_close(j);
}

void json_sites(json_out *j, const month_rows *r)
{
    open_top(j, "sites", t_site);
    // The rows keep the order of top_sites; position is not written, since it is the place in the
    // array.
    for (int i = 0; i < r->sites; i++) {
        const hnode *p = top_sites.slot[i];
        json_object(j, nullptr, 1);
        json_count(j, "hits", p->count);
        json_count(j, "files", p->files);
        json_whole(j, "bytes", p->xfer);
        json_text(j, "name", p->string);
        json_bool(j, "group", p->flag == NODE_GROUP);
        json_close(j);
    }
    close_top(j);
}

void json_urls(json_out *j, const month_rows *r)
{
    open_top(j, "urls", t_url);
    for (int i = 0; i < r->urls; i++) {
        const unode *p = top_urls.slot[i];
        json_object(j, nullptr, 1);
        json_count(j, "hits", p->count);
        json_whole(j, "bytes", p->xfer);
        // The path as the tally holds it: the host that the HTML page puts before it in a link is
        // not added, but stands in the document's "host" member.
        json_text(j, "name", p->string);
        json_bool(j, "group", p->flag == NODE_GROUP);
        json_close(j);
    }
    close_top(j);
}

// The rows of hits and names of a table of referrers or user agents.
template <typename Node>
static void hits_and_names(json_out *j, const char *key, unsigned long long total,
                           Node *const *slots, int rows)
{
    // Node may be any type with count, string and flag; here it serves the referrers' and the
    // agents' nodes.
    open_top(j, key, total);
    for (int i = 0; i < rows; i++) {
        json_object(j, nullptr, 1);
        json_count(j, "hits", slots[i]->count);
        json_text(j, "name", slots[i]->string);
        json_bool(j, "group", slots[i]->flag == NODE_GROUP);
        json_close(j);
    }
    close_top(j);
}

void json_refs(json_out *j, const month_rows *r)
{
    // With no referrers counted the slots are not read, but the member is still written, with a
    // total of 0 and empty rows. The entry for direct requests keeps the tally's own text, where
    // the HTML page shows a translated label.
    hits_and_names(j, "referrers", t_ref, top_refs.slot, t_ref != 0 ? r->refs : 0);
}

void json_agents(json_out *j, const month_rows *r)
{
    // Guarded by its counter in the same way as the referrers.
    hits_and_names(j, "agents", t_agent, top_agents.slot, t_agent != 0 ? r->agents : 0);
}

void json_countries(json_out *j, const month_rows *r)
{
    open_top(j, "countries", (unsigned long long)r->countries_with_hits);
    for (int i = 0; i < ntop_ctrys; i++) {
        const country_code *c = top_ctrys[i];
        // Unused slots and countries without hits are skipped, so there may be fewer rows than
        // ntop_ctrys.
        if (c == nullptr || c->count == 0)
            continue;
        json_object(j, nullptr, 1);
        // The country's index in ctry also finds its code, so the two arrays must keep the same
        // order and c must point into ctry itself.
        const char *code = ctry_code[c - ctry];
        if (code[0] == '\0')
            json_null(j, "code");  // the sites of no known country
        else
            json_text(j, "code", code);
        json_text(j, "name", c->desc != nullptr ? page_text(c->desc) : "");
        json_count(j, "hits", c->count);
        json_count(j, "files", c->files);
        json_whole(j, "bytes", c->xfer);
        json_close(j);
    }
    close_top(j);
}

void json_notfound(json_out *j, const month_rows *r)
{
    open_top(j, "not_found", nf_htab.total);
    for (int i = 0; i < r->notfound; i++) {
        const fnode *p = top_notfound.slot[i];
        json_object(j, nullptr, 1);
        json_count(j, "hits", p->count);
        json_text(j, "name", p->string);
        // No referrer for the address gives a null in the JSON, so the member is present in each
        // row.
        const fref *ref = top_fref(p);
        if (ref != nullptr)
            json_text(j, "referrer", ref->string);
        else
            json_null(j, "referrer");
        json_close(j);
    }
    close_top(j);
}

// A table of browsers, systems or robots.
static void kind_rows(json_out *j, const char *key, const knode_table *t, knode *const *slots,
                      int rows)
{
    // Rows of this kind carry no "group" member, unlike those of sites, URLs, referrers and
    // agents; the HTML tables also show them as ordinary entries.
    open_top(j, key, t->total);
    for (int i = 0; i < rows; i++) {
        const knode *p = slots[i];
        json_object(j, nullptr, 1);
        json_count(j, "hits", p->count);
        json_count(j, "files", p->files);
        json_whole(j, "bytes", p->xfer);
        json_text(j, "name", p->string);
        json_close(j);
    }
    close_top(j);
}

void json_browsers(json_out *j, const month_rows *r)
{
    kind_rows(j, "browsers", &br_htab, top_browsers.slot, r->browsers);
}

void json_systems(json_out *j, const month_rows *r)
{
    kind_rows(j, "systems", &os_htab, top_systems.slot, r->systems);
}

void json_robots(json_out *j, const month_rows *r)
{
    kind_rows(j, "robots", &bot_htab, top_robots.slot, r->robots);
}

// Reads the global counters as well as r, so it must run while both still belong to the month
// being written. Returns 1 when the name does not fit or the file cannot be opened, otherwise the
// result of commit_report_file.
int write_month_json(const month_rows *r)
{
    char name[64];
    // May 2015 gives usage_201505.json. The length returned leaves out the closing null, so a
    // value equal to the buffer's size already means a cut name.
    int n = snprintf(name, sizeof name, "usage_%04d%02d.json", cur_year, cur_month);
    if (n < 0 || (size_t)n >= sizeof name)
        return 1;
    safe_file sf = {};
    FILE *fp = open_report_file(&sf, name, name);
    if (fp == nullptr)
        return 1;
    json_out j;
    json_start(&j, fp);
    json_document_head(&j);
    // A negative number cast to unsigned would come out as a huge one, so it is written as 0; the
    // first and last day are treated alike.
    json_count(&j, "year", (unsigned long long)(cur_year > 0 ? cur_year : 0));
    json_count(&j, "month", (unsigned long long)cur_month);
    json_count(&j, "first_day", (unsigned long long)(f_day > 0 ? f_day : 0));
    json_count(&j, "last_day", (unsigned long long)(l_day > 0 ? l_day : 0));
    // The divisor of the averages in json_totals, given so that a reader can work them out again.
    json_count(&j, "average_days", month_days());
    // The order of month_tables is the order of the members. A table without a setting is written
    // every time; one whose setting is 0 is left out altogether, so its member is missing rather
    // than empty.
    for (int t = 0; t < month_table_count; t++) {
        const month_table *mt = &month_tables[t];
        if (mt->setting == nullptr || *mt->setting != 0)
            mt->json(&j, r);
    }
    // The document has to be ended before the file is committed, and the commit's result is what
    // the caller gets.
    json_finish(&j);
    return commit_report_file(&sf, name);
}
