// persist/history.cpp -- the twelve-month history and its file.
// get_history reads the file at start-up, put_history writes it back at the
// end of the run; one line per calendar month, January first. A damaged line
// is reported and skipped, never stored half-checked, and the file that held
// it is kept aside before it is replaced.
#include "persist/history.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"
#include "persist/fields.h"
#include "persist/safe_file.h"

int hist_month[12], hist_year[12];
uint32_t hist_hit[12], hist_files[12], hist_site[12];
double hist_xfer[12];
int hist_fday[12], hist_lday[12];

enum { HIST_FIELDS = 8, HIST_KB_FIELD = 5 };

// What each field of a line may hold before it goes into its slot: the month,
// a four-digit year, three 32-bit counters, the kilobytes, two days.
static const struct { long long lo, hi; } hist_range[HIST_FIELDS] = {
    {1, 12}, {0, 9999}, {0, UINT32_MAX}, {0, UINT32_MAX}, {0, UINT32_MAX},
    {0, 0}, {1, 31}, {1, 31},
};
// Kilobytes above this (an exabyte) can only come from a damaged file.
static const double hist_kb_max = 1e15;

void clear_history()
{
    memset(hist_month, 0, sizeof hist_month);
    memset(hist_year, 0, sizeof hist_year);
    memset(hist_hit, 0, sizeof hist_hit);
    memset(hist_files, 0, sizeof hist_files);
    memset(hist_site, 0, sizeof hist_site);
    for (double &kb : hist_xfer)
        kb = 0.0;
    memset(hist_fday, 0, sizeof hist_fday);
    memset(hist_lday, 0, sizeof hist_lday);
}

// The month at the start of a line, read the way atoi reads it (no digits
// give 0) but without its overflow: a huge number is held at the int limits.
static int line_month(const char *line)
{
    long long m = strtoll(line, nullptr, 10);
    if (m > INT_MAX)
        return INT_MAX;
    if (m < INT_MIN)
        return INT_MIN;
    return (int)m;
}

// Reads the fields of a line into val/kb in order: 0 when all eight are
// there, each in its range, with nothing but blanks after them; 1 otherwise.
static int scan_history(const char *line, long long *val, double *kb)
{
    const char *p = line;
    for (int i = 0; i < HIST_FIELDS; i++) {
        int r = i == HIST_KB_FIELD ? scan_real(&p, kb) : scan_wide(&p, &val[i]);
        if (r != SCAN_OK)
            return 1;
        if (i == HIST_KB_FIELD ? !(*kb >= 0.0 && *kb <= hist_kb_max)
                               : val[i] < hist_range[i].lo || val[i] > hist_range[i].hi)
            return 1;
    }
    return !at_line_end(p);
}

int read_history_line(const char *line)
{
    long long val[HIST_FIELDS] = {0};
    double kb = 0.0;
    if (scan_history(line, val, &kb) != 0)
        return 1;
    int s = (int)val[0] - 1;
    hist_month[s] = (int)val[0];
    hist_year[s] = (int)val[1];
    hist_hit[s] = (uint32_t)val[2];
    hist_files[s] = (uint32_t)val[3];
    hist_site[s] = (uint32_t)val[4];
    hist_xfer[s] = kb;
    hist_fday[s] = (int)val[6];
    hist_lday[s] = (int)val[7];
    return 0;
}

// Set when the file is there but could not be read, or was damaged and
// could not be kept aside: it is then not replaced, so the months it holds
// are not lost.
static int hist_left_alone;
int hist_damaged;

// The damaged file kept aside before the rows that read replace it; when
// it cannot be kept, it is left alone.
static void keep_damaged_history()
{
    char kept[600];
    hist_damaged = 1;
    if (keep_aside(hist_fname, kept, sizeof kept) == 0) {
        say_error("%s %s\n", say_text(msg_hist_kept), kept);
    } else {
        say_error("%s %s\n", say_text(msg_hist_stays), hist_fname);
        hist_left_alone = 1;
    }
}

int get_history()
{
    clear_history();
    hist_damaged = hist_left_alone = 0;
    int why;
    FILE *fp = safe_read_open(hist_fname, &why);
    if (fp == nullptr) {
        hist_left_alone = why != READ_MISSING;
        if (hist_left_alone)
            return 1;
        say_progress("%s\n", say_text(msg_no_hist));
        return 0;
    }
    say_progress("%s\n", say_text(msg_get_hist));
    char line[FILE_LINE_SIZE];
    int cut;
    unsigned long n = 0, bad = 0;
    // A line longer than the buffer is no row (the rest of it is dropped,
    // never taken for a line of its own); the message names its month as
    // its first 4095 bytes give it. Bad rows are told even with -Q: the
    // months they held are gone from the index page.
    while (read_line(fp, line, sizeof line, &cut) == 0) {
        n++;
        if (cut || read_history_line(line) != 0) {
            say_error("%s (mth=%d): %s, %s %lu\n", say_text(msg_bad_hist), line_month(line),
                      hist_fname, say_text(msg_state_line), n);
            bad++;
        }
    }
    int failed = ferror(fp);
    fclose(fp);
    if (failed) {
        clear_history();
        hist_left_alone = 1;
        say_error("%s %s\n", say_text(msg_no_open), hist_fname);
        return 1;
    }
    if (bad != 0)
        keep_damaged_history();
    return 0;
}

// A lost history is reported even with -Q: the index page of later runs
// depends on it.
void put_history()
{
    safe_file sf;
    FILE *fp = safe_open_unless(&sf, hist_fname, hist_left_alone);
    if (fp == nullptr) {
        say_error("%s %s\n", say_text(msg_hist_err), hist_fname);
        return;
    }
    say_progress("%s\n", say_text(msg_put_hist));
    for (int i = 0; i < 12; i++) {
        if (hist_month[i] == 0 || hist_hit[i] == 0)
            continue;
        fprintf(fp, "%d %d %lu %lu %lu %.0f %d %d\n", hist_month[i], hist_year[i],
                (unsigned long)hist_hit[i], (unsigned long)hist_files[i],
                (unsigned long)hist_site[i], hist_xfer[i], hist_fday[i], hist_lday[i]);
    }
    if (safe_commit(&sf) != 0)
        say_error("%s %s\n", say_text(msg_hist_err), hist_fname);
}

int hist_days(int slot)
{
    if (slot < 0 || slot >= 12)
        return 1;
    long long d = (long long)hist_lday[slot] - hist_fday[slot] + 1;  // no int overflow
    return d < 1 ? 1 : d > 31 ? 31 : (int)d;
}
