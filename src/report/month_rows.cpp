// report/month_rows.cpp -- what a month's close draws and chooses before its
// page is written: the daily and hourly graphs, the rows of every top table
// and the countries' sums (see month_page.h).
//
// In one thread (close_threads 0) these are made one after the other, as
// they always were. With close_threads set they are jobs, taken in turn by
// the main thread and the helpers started for the close: each graph, each
// table's walk, and the walk of each range of the sites' buckets, which
// keeps its own top sites and its own country sums. Nothing comes out
// otherwise than in one thread:
// - a table's walk goes in walking order, into its own array of slots, with
//   its walk's notes in lanes of its own;
// - the sites' ranges are merged in walking order: of each range's rows
//   (already in descending order of hits, of equal hits the one met later
//   first) the one with most hits goes next, and of equal hits the one of
//   the later range, which one walk would have met later too;
// - the hits and files of a country are sums of 32-bit counts, the same in
//   any order; its bytes are doubles, whose sum is the same in any order
//   only while every figure is a whole number and the total stays below
//   2^53, where a double holds every whole number. Each range checks its
//   figures; when any is no such number, the countries are summed again in
//   one walk;
// - what a graph says (a file not written) is kept, and written out after
//   all jobs, the daily graph's first.
// With a location database whose lookups may not run in several threads at
// once (geo_lookups_in_threads), the sites are walked by one job.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "geo/geo.h"
#include "graphs/graphs.h"
#include "report/month_page.h"
#include "report/top_select.h"
#include "tally/counters.h"
#include "tally/country.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"
#include "tally/walk.h"

int close_threads;

enum {
    HELPERS_MAX = 32,
    SITE_RANGES_MAX = 32,
    BUCKET_GROUPS = (int)MAXHASH / (int)WALK_LANES,  // the units the sites' buckets are shared out in
};

enum job_kind {
    JOB_DAILY, JOB_HOURLY, JOB_SITES, JOB_URLS, JOB_REFS, JOB_AGENTS,
    JOB_NOTFOUND, JOB_BROWSERS, JOB_SYSTEMS, JOB_ROBOTS,
};
enum { JOBS_MAX = (int)JOB_ROBOTS + (int)SITE_RANGES_MAX };

struct close_job {
    job_kind kind;
    int range;  // JOB_SITES: the range of the sites' buckets
};

struct country_sum {
    uint32_t count, files;
    double xfer;
};

struct site_range {  // what the walk of one range of the sites' buckets found
    top_slots<hnode> top;  // its top sites, ntop_sites of them at most
    int n;           // the rows it keeps: ntop_sites, or fewer when memory ran short
    int filled;
    int inexact;     // a site's bytes that are no whole number below 2^53
    country_sum sums[COUNTRY_ROWS];
};

static close_job jobs[JOBS_MAX];
static int jobs_n;
static std::atomic<int> next_job;
static walk_lane job_lanes[JOBS_MAX][WALK_LANES];
static site_range ranges[SITE_RANGES_MAX];
static int ranges_n;
static say_sink graph_said[2];  // the daily graph's, the hourly graph's
static const month_graph_files *graph_files;
static month_rows *rows_out;
static int sites_wanted, countries_wanted;

static void draw_daily(const month_graph_files *g)
{
    month_graph4(g->daily_name, g->daily_title, cur_month, cur_year, tm_hit, tm_file, tm_site,
                 tm_xfer);
}

static void draw_hourly(const month_graph_files *g)
{
    day_graph2(g->hourly_name, g->hourly_title, th_hit, th_file);
}

// ---------------------------------------------------------------- the tables

// 1 when the month's page has the top table of kind k (JOB_URLS..JOB_ROBOTS).
static int table_wanted(job_kind k)
{
    switch (k) {
    case JOB_URLS: return ntop_urls != 0;
    case JOB_REFS: return ntop_refs && t_ref;
    case JOB_AGENTS: return ntop_agents && t_agent;
    case JOB_NOTFOUND: return ntop_notfound != 0;
    case JOB_BROWSERS: return ntop_browsers != 0;
    case JOB_SYSTEMS: return ntop_systems != 0;
    case JOB_ROBOTS: return ntop_robots != 0;
    default: return 0;
    }
}

// Chooses the rows of the top table of kind k into r, walking with lanes.
static void choose_table(job_kind k, month_rows *r, walk_lane *lanes)
{
    switch (k) {
    case JOB_URLS: r->urls = select_top_in(um_htab.bucket, &top_urls, ntop_urls, lanes); break;
    case JOB_REFS: r->refs = select_top_in(rm_htab.bucket, &top_refs, ntop_refs, lanes); break;
    case JOB_AGENTS:
        r->agents = select_top_in(am_htab.bucket, &top_agents, ntop_agents, lanes);
        break;
    case JOB_NOTFOUND:
        r->notfound = select_top_in(nf_htab.bucket, &top_notfound, ntop_notfound, lanes);
        break;
    case JOB_BROWSERS:
        r->browsers = select_top_in(br_htab.bucket, &top_browsers, ntop_browsers, lanes);
        break;
    case JOB_SYSTEMS:
        r->systems = select_top_in(os_htab.bucket, &top_systems, ntop_systems, lanes);
        break;
    case JOB_ROBOTS:
        r->robots = select_top_in(bot_htab.bucket, &top_robots, ntop_robots, lanes);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- in one thread

static void choose_in_turn(month_rows *r)
{
    *r = month_rows{};
    int with_countries = country_table_wanted();
    if (ntop_sites || with_countries)
        r->sites = select_sites(with_countries);
    for (int k = JOB_URLS; k <= JOB_ROBOTS; k++)
        if (table_wanted((job_kind)k))
            choose_table((job_kind)k, r, walk_lanes);
}

// ---------------------------------------------------------------- the jobs

// 1 for bytes that add up to the same double in any order with others of
// their kind: a whole number, at least 0 and below 2^53.
static int whole_bytes(double v)
{
    const double limit = 9007199254740992.0;  // 2^53
    return v >= 0.0 && v < limit && v == (double)(uint64_t)v;
}

static void walk_site_range(int r, walk_lane *lanes)
{
    site_range *s = &ranges[r];
    s->filled = 0;
    s->n = ntop_sites;
    s->inexact = 0;
    memset(s->sums, 0, sizeof s->sums);
    clear_top_slots(&s->top);
    int first = r * BUCKET_GROUPS / ranges_n * WALK_LANES;
    int end = (r + 1) * BUCKET_GROUPS / ranges_n * WALK_LANES;
    table_walk<hnode> w;
    walk_range(&w, sm_htab.bucket, first, end, lanes);
    for (hnode *p; (p = walk_next(&w)) != nullptr;) {
        if (countries_wanted) {
            int c = country_row_of(p);  // hidden sites too
            if (c >= 0) {
                s->sums[c].count += p->count;
                s->sums[c].files += p->files;
                s->sums[c].xfer += p->xfer;
                if (!whole_bytes(p->xfer))
                    s->inexact = 1;
            }
        }
        if (sites_wanted && s->n > 0 && p->flag != NODE_HIDDEN)
            offer_top_row(&s->top, &s->n, &s->filled, p);
    }
}

static void run_job(int j)
{
    const close_job *job = &jobs[j];
    walk_lane *lanes = job_lanes[j];
    month_rows *r = rows_out;
    say_sink *was = say_into;
    switch (job->kind) {
    case JOB_DAILY:
    case JOB_HOURLY:
        say_into = &graph_said[job->kind == JOB_DAILY ? 0 : 1];
        say_key = 0;
        if (job->kind == JOB_DAILY)
            draw_daily(graph_files);
        else
            draw_hourly(graph_files);
        say_into = was;
        break;
    case JOB_SITES: walk_site_range(job->range, lanes); break;
    default: choose_table(job->kind, r, lanes); break;
    }
}

static void *take_jobs(void *)
{
    for (int j; (j = next_job.fetch_add(1)) < jobs_n;)
        run_job(j);
    return nullptr;
}

static void add_job(job_kind kind, int range) { jobs[jobs_n++] = close_job{kind, range}; }

// The jobs of the close, the longest first, so that they end about together.
static void plan_jobs(int threads)
{
    jobs_n = 0;
    if (graph_files != nullptr) {
        add_job(JOB_DAILY, 0);
        if (hourly_graph)
            add_job(JOB_HOURLY, 0);
    }
    ranges_n = 0;
    if (sites_wanted || countries_wanted) {
        ranges_n = geo_ready() && !geo_lookups_in_threads() ? 1 : 2 * threads;
        if (ranges_n > SITE_RANGES_MAX)
            ranges_n = SITE_RANGES_MAX;
        for (int r = 0; r < ranges_n; r++)
            add_job(JOB_SITES, r);
    }
    for (int k = JOB_URLS; k <= JOB_ROBOTS; k++)
        if (table_wanted((job_kind)k))
            add_job((job_kind)k, 0);
}

// The top sites of every range, merged in walking order into top_sites.
static int merge_sites()
{
    clear_top_slots(&top_sites);
    int at[SITE_RANGES_MAX] = {};
    int filled = 0, n = ntop_sites;
    while (filled < n) {
        int best = -1;
        for (int r = 0; r < ranges_n; r++) {
            if (at[r] >= ranges[r].filled)
                continue;
            if (best < 0 ||
                ranges[r].top.slot[at[r]]->count >= ranges[best].top.slot[at[best]]->count)
                best = r;
        }
        if (best < 0)
            break;
        if (top_room(&top_sites, filled, n) != 0) {
            n = top_sites.cap;  // memory ran short: the rows there is room for
            continue;
        }
        top_sites.slot[filled++] = ranges[best].top.slot[at[best]++];
    }
    return filled;
}

// The countries' sums of every range added to ctry, when that gives what
// one walk gives; else the countries summed again in one walk.
static void add_country_sums()
{
    int exact = 1;
    for (int r = 0; r < ranges_n; r++)
        exact = exact && !ranges[r].inexact;
    for (int c = 0; c < COUNTRY_ROWS && exact; c++) {
        double total = ctry[c].xfer;
        exact = whole_bytes(total);
        for (int r = 0; r < ranges_n; r++)
            total += ranges[r].sums[c].xfer;
        exact = exact && whole_bytes(total);
    }
    if (!exact) {
        table_walk<hnode> w;
        walk_begin(&w, &sm_htab);
        for (hnode *p; (p = walk_next(&w)) != nullptr;)
            add_site_to_country(p);
        return;
    }
    for (int c = 0; c < COUNTRY_ROWS; c++) {
        for (int r = 0; r < ranges_n; r++) {
            ctry[c].count += ranges[r].sums[c].count;
            ctry[c].files += ranges[r].sums[c].files;
            ctry[c].xfer += ranges[r].sums[c].xfer;
        }
    }
}

// The jobs shared out among the main thread and up to threads - 1 helpers.
static void choose_apart(const month_graph_files *g, month_rows *r, int threads)
{
    sites_wanted = ntop_sites > 0;
    countries_wanted = country_table_wanted();
    *r = month_rows{};
    rows_out = r;
    graph_files = g;
    plan_jobs(threads);
    next_job.store(0);
    pthread_t helper[HELPERS_MAX];
    int helpers = 0;
    while (helpers < threads - 1 && helpers < HELPERS_MAX && helpers < jobs_n - 1) {
        if (pthread_create(&helper[helpers], nullptr, take_jobs, nullptr) != 0)
            break;  // the threads there take the rest
        helpers++;
    }
    take_jobs(nullptr);
    for (int i = 0; i < helpers; i++)
        pthread_join(helper[i], nullptr);
    say_sink *said[2] = {&graph_said[0], &graph_said[1]};
    say_sinks_flush(said, 2, UINT64_MAX);
    if (sites_wanted)
        r->sites = merge_sites();
    if (countries_wanted)
        add_country_sums();
}

void draw_and_choose(const month_graph_files *g, month_rows *r)
{
    if (close_threads > 0) {
        choose_apart(g, r, close_threads + 1);
        return;
    }
    if (g != nullptr) {
        draw_daily(g);
        if (hourly_graph)
            draw_hourly(g);
    }
    choose_in_turn(r);
}
