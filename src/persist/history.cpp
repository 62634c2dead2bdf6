// persist/history.cpp -- the twelve-month history and its file.
// get_history reads the file at start-up, put_history writes it back at the
// end of the run; one line per calendar month, January first. A damaged line
// is reported and skipped, never stored half-checked.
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

// Reads the fields of a line into val/kb in order. Returns how many were read
// before the end of the line or the first text that is no number (those
// after it keep their slot's values), or -1 when a field is out of its range.
static int scan_history(const char *line, long long *val, double *kb)
{
    const char *p = line;
    for (int i = 0; i < HIST_FIELDS; i++) {
        int r = i == HIST_KB_FIELD ? scan_real(&p, kb) : scan_wide(&p, &val[i]);
        if (r == SCAN_NONE)
            return i;
        if (r == SCAN_RANGE)
            return -1;
        if (i == HIST_KB_FIELD ? !(*kb >= 0.0 && *kb <= hist_kb_max)
                               : val[i] < hist_range[i].lo || val[i] > hist_range[i].hi)
            return -1;
    }
    return HIST_FIELDS;
}

void read_history_line(const char *line)
{
    int mth = line_month(line);
    long long val[HIST_FIELDS] = {0};
    double kb = 0.0;
    int n = mth >= 1 && mth <= 12 ? scan_history(line, val, &kb) : -1;
    if (n < 1) {
        say_warning("%s (mth=%d)\n", say_text(msg_bad_hist), mth);
        return;
    }
    int s = mth - 1;
    hist_month[s] = mth;
    if (n > 1) hist_year[s] = (int)val[1];
    if (n > 2) hist_hit[s] = (uint32_t)val[2];
    if (n > 3) hist_files[s] = (uint32_t)val[3];
    if (n > 4) hist_site[s] = (uint32_t)val[4];
    if (n > 5) hist_xfer[s] = kb;
    if (n > 6) hist_fday[s] = (int)val[6];
    if (n > 7) hist_lday[s] = (int)val[7];
}

// Set when the file is there but could not be read: it is then not replaced,
// so the months it holds are not lost.
static int hist_left_alone;

void get_history()
{
    clear_history();
    int why;
    FILE *fp = safe_read_open(hist_fname, &why);
    hist_left_alone = fp == nullptr && why != READ_MISSING;
    if (fp == nullptr) {
        if (why == READ_MISSING)
            say_progress("%s\n", say_text(msg_no_hist));
        return;
    }
    say_progress("%s\n", say_text(msg_get_hist));
    char line[FILE_LINE_SIZE];
    int cut;
    // A line longer than the buffer is judged by its first 4095 bytes; the
    // rest of it is dropped, never taken for a line of its own.
    while (read_line(fp, line, sizeof line, &cut) == 0)
        read_history_line(line);
    fclose(fp);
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
