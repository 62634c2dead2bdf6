// report/index_json.cpp -- index.json: the twelve months of the index page
// as numbers, most recent first, with their totals. The months come from
// the history, which keeps kilobytes, not bytes.
#include "lang/lang.h"
#include "persist/history.h"
#include "report/index_page.h"
#include "report/json_files.h"
#include "report/page.h"

// Builds index.json from the history arrays. write_index_json walks the twelve slots back from
// index_latest_slot, and month_row writes each slot that index_slot_listed accepts as one object
// on one line. The same walk adds up the totals, which therefore follow the months array instead
// of leading the file. The result is 1 if the file cannot be opened, otherwise whatever
// commit_report_file returns.
static void month_row(json_out *j, int s)
{
    unsigned long days = (unsigned long)hist_days(s);
    json_object(j, nullptr, 1);
    // A negative int converted to unsigned long long would print as a huge number, so the year and
    // the two days are held at 0 or above. The month needs no such test, as a listed slot has 1 to
    // 12.
    json_count(j, "year", (unsigned long long)(hist_year[s] > 0 ? hist_year[s] : 0));
    json_count(j, "month", (unsigned long long)hist_month[s]);
    json_count(j, "first_day", (unsigned long long)(hist_fday[s] > 0 ? hist_fday[s] : 0));
    json_count(j, "last_day", (unsigned long long)(hist_lday[s] > 0 ? hist_lday[s] : 0));
    json_count(j, "hits", hist_hit[s]);
    json_count(j, "files", hist_files[s]);
    json_count(j, "sites", hist_site[s]);
    json_whole(j, "kbytes", hist_xfer[s]);
    // Whole-number division drops the fraction: 1000 hits over 31 days give 32.
    json_count(j, "avg_hits_per_day", (unsigned long)hist_hit[s] / days);
    json_count(j, "avg_files_per_day", (unsigned long)hist_files[s] / days);
    char page[32];
    snprintf(page, sizeof page, "usage_%02d%d.html", hist_month[s], hist_year[s] % 100);
    json_text(j, "page", page);
    json_close(j);
}

int write_index_json()
{
    safe_file sf = {};
    FILE *fp = open_report_file(&sf, "index.json", "index.json!");
    if (fp == nullptr)
        return 1;
    json_out j;
    json_start(&j, fp);
    json_document_head(&j);
    json_array(&j, "months", 0);
    double hits = 0, files = 0, kbytes = 0;  // summed as the index page sums them
    int s = index_latest_slot();
    for (int n = 0; n < 12; n++, s = s == 0 ? 11 : s - 1) {
        if (!index_slot_listed(s))
            continue;
        month_row(&j, s);
        hits += hist_hit[s];
        files += hist_files[s];
        kbytes += hist_xfer[s];
    }
    json_close(&j);
    json_object(&j, "totals", 0);
    json_whole(&j, "hits", hits);
    json_whole(&j, "files", files);
    json_whole(&j, "kbytes", kbytes);
    json_close(&j);
    json_finish(&j);
    return commit_report_file(&sf, "index.json!");
}
