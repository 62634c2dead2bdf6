// persist/state_save.cpp -- save_state: the month's whole tally state in a file.
// The next incremental run reads it back with restore_state (state.cpp). The
// file replaces the previous one only when it was written completely, and
// ends with the bytes written before its last line and their check.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "base/log_positions.h"
#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"
#include "persist/safe_file.h"
#include "persist/state.h"
#include "persist/state_sections.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/walk.h"

static void write_counters(FILE *fp)
{
    fprintf(fp, "%d %d %d %d %d %d\n", cur_year, cur_month, cur_day, cur_hour, cur_min,
            cur_sec);
    fprintf(fp, "%lu %lu %lu %lu %lu %lu %.0f\n", (unsigned long)t_hit, (unsigned long)t_file,
            (unsigned long)t_site, (unsigned long)t_url, (unsigned long)t_ref,
            (unsigned long)t_agent, t_xfer);
    fprintf(fp, "%lu %lu %lu %d %d\n", (unsigned long)dt_site, (unsigned long)ht_hit,
            (unsigned long)mh_hit, f_day, l_day);
    for (int d = 0; d < 31; d++)
        fprintf(fp, "%lu %lu %.0f %lu\n", (unsigned long)tm_hit[d], (unsigned long)tm_file[d],
                tm_xfer[d], (unsigned long)tm_site[d]);
    for (int h = 0; h < 24; h++)
        fprintf(fp, "%lu %lu %.0f\n", (unsigned long)th_hit[h], (unsigned long)th_file[h],
                th_xfer[h]);
    // Row 36 (code 504) carries row 37 (code 505) as a second number and the
    // file's format as a third, so a reader that takes one number a line
    // still finds every row in place.
    for (int r = 0; r < STATE_RESP_LINES - 1; r++)
        fprintf(fp, "%lu\n", (unsigned long)response[r].count);
    fprintf(fp, "%lu %lu %d\n", (unsigned long)response[STATE_RESP_LINES - 1].count,
            (unsigned long)response[STATE_RESP_LINES].count, STATE_CHECKED);
}

static void write_sites(FILE *fp, hnode_table *t)
{
    table_walk<hnode> w;
    walk_begin(&w, t);
    for (const hnode *n; (n = walk_next(&w)) != nullptr;)
        fprintf(fp, "%s %d %lu %lu %.0f\n", n->string, (int)n->flag, (unsigned long)n->count,
                (unsigned long)n->files, n->xfer);
    fputs("0 0 0 0 0\n", fp);
}

static void write_urls(FILE *fp, const unode_table *t)
{
    table_walk<unode> w;
    walk_begin(&w, t);
    for (const unode *n; (n = walk_next(&w)) != nullptr;)
        fprintf(fp, "%s\n%d %lu %lu %.0f\n", n->string, (int)n->flag, (unsigned long)n->count,
                (unsigned long)n->files, n->xfer);
    fputs("0\n0 0 0 0\n", fp);
}

// Referrers and user agents: name line, then flag and count.
template <typename Node, typename Table>
static void write_named(FILE *fp, const Table *t, int with_nodes)
{
    if (with_nodes) {
        table_walk<Node> w;
        walk_begin(&w, t);
        for (const Node *n; (n = walk_next(&w)) != nullptr;)
            fprintf(fp, "%s\n%d %lu\n", n->string, (int)n->flag, (unsigned long)n->count);
    }
    fputs("0\n0 0\n", fp);
}

// The bytes written through a stream and their check, on their way to the
// file (the end section tells them).
struct checked_out {
    FILE *to;
    uint64_t bytes, check;
};

static ssize_t write_checked(void *cookie, const char *buf, size_t n)
{
    checked_out *out = (checked_out *)cookie;
    out->bytes += n;
    out->check = text_check_more(out->check, buf, n);
    return fwrite(buf, 1, n, out->to) == n ? (ssize_t)n : -1;
}

static void write_state(FILE *fp)
{
    write_counters(fp);
    write_sites(fp, &sm_htab);
    write_sites(fp, &sd_htab);
    write_urls(fp, &um_htab);
    // t_ref and t_agent count only non-group entries: a table of group
    // entries alone is stored without them.
    write_named<rnode>(fp, &rm_htab, t_ref != 0);
    write_named<anode>(fp, &am_htab, t_agent != 0);
    write_state_sections(fp);
}

// A lost state is reported even with -Q: the next run would count the month
// afresh.
void save_state()
{
    safe_file sf;
    if (safe_open_unless(&sf, state_fname, state_left_alone) == nullptr) {
        say_error("%s\n", say_text(msg_data_err));
        return;
    }
    say_progress("%s\n", say_text(msg_put_data));
    checked_out out = {sf.fp, 0, TEXT_CHECK_START};
    cookie_io_functions_t io = {nullptr, write_checked, nullptr, nullptr};
    FILE *fp = fopencookie(&out, "w", io);
    int bad = fp == nullptr;
    if (fp != nullptr) {
        write_state(fp);
        bad = fclose(fp) != 0;  // every byte on its way to the file, or an error
    }
    if (bad) {
        safe_abort(&sf);
        safe_failures++;
        say_error("%s\n", say_text(msg_data_err));
        return;
    }
    // Written last: a file cut anywhere lacks it, or does not match it.
    fprintf(sf.fp, "[end]\n%llu %016llx\n", (unsigned long long)out.bytes,
            (unsigned long long)out.check);
    if (safe_commit(&sf) != 0)
        say_error("%s\n", say_text(msg_data_err));
}
