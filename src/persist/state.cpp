// persist/state.cpp -- restore_state: the previous run's month read back.
// The file is written by save_state (state_save.cpp). It comes from outside,
// so every number is read wide and checked before it is stored, every line
// is read with a bound, and a node line that does not hold its fields is
// reported and skipped. A first line that is no valid date and time makes the
// whole file unusable: nothing is restored and the run starts afresh.
//
// A line longer than the 4096-byte buffer is read as its first 4095 bytes and
// the rest of it is dropped, so name and number lines stay paired. A name
// line cut that way still names its node (the tally cuts it to the node's
// capacity anyway); a site or number line cut that way has lost its numbers
// and is skipped as damaged.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"
#include "persist/fields.h"
#include "persist/safe_file.h"
#include "persist/state.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"

enum { MAX_FIELDS = 7, SITE_NUMBERS = 4 };
enum { SEC_URL, SEC_REF, SEC_AGENT };

static char st_line[FILE_LINE_SIZE];  // the line being read
static char st_name[FILE_LINE_SIZE];  // the name line of a URL, referrer or agent
static int st_cut;               // that line was longer than the buffer

static int next_line(FILE *fp, char *buf)
{
    return read_line(fp, buf, FILE_LINE_SIZE, &st_cut);
}

static void bad_record()
{
    say_warning("%s %s\n", say_text(msg_bad_data), state_fname);
}

// Reads the fields of a line, one letter of kinds each: 'u' a 32-bit counter,
// 'f' a node flag, 'd' a day 1..31, 'r' a byte amount (a whole number written
// with %.0f). Whole numbers go to iv[i], amounts to dv[i]. Returns how many
// fields were read in order. *whole is 1 when all of them were there, valid,
// with nothing after them; *bad is 1 when the reading stopped at a number out
// of range or at text that is no number (not merely at the end of the line).
static int scan_fields(const char *s, const char *kinds, long long *iv, double *dv, int *whole,
                       int *bad)
{
    static const struct { char kind; long long lo, hi; } ranges[] = {
        {'u', 0, UINT32_MAX}, {'f', NODE_NORMAL, NODE_GROUP}, {'d', 1, 31},
    };
    int i = 0;
    *whole = *bad = 0;
    for (; kinds[i] != '\0'; i++) {
        int r;
        if (kinds[i] == 'r') {
            r = scan_real(&s, &dv[i]);
            if (r == SCAN_OK && dv[i] < 0.0)
                r = SCAN_RANGE;
        } else {
            r = scan_wide(&s, &iv[i]);
            for (const auto &g : ranges)
                if (r == SCAN_OK && g.kind == kinds[i] && (iv[i] < g.lo || iv[i] > g.hi))
                    r = SCAN_RANGE;
        }
        if (r != SCAN_OK) {
            *bad = r == SCAN_RANGE || !at_line_end(s);
            return i;
        }
    }
    *whole = at_line_end(s) && !st_cut;
    *bad = !*whole;
    return i;
}

// The next counter line: the fields read, in order (0 at the end of the file).
// What is missing at the end of the line keeps its value; a damaged number is
// reported, and the fields after it keep theirs.
static int counter_line(FILE *fp, const char *kinds, long long *iv, double *dv)
{
    if (next_line(fp, st_line) != 0)
        return 0;
    int whole, bad;
    int n = scan_fields(st_line, kinds, iv, dv, &whole, &bad);
    if (bad)
        bad_record();
    return n;
}

static void read_counters(FILE *fp)
{
    long long iv[MAX_FIELDS];
    double dv[MAX_FIELDS];
    uint32_t *const totals[] = {&t_hit, &t_file, &t_site, &t_url, &t_ref, &t_agent};
    int n = counter_line(fp, "uuuuuur", iv, dv);
    for (int i = 0; i < n && i < 6; i++)
        *totals[i] = (uint32_t)iv[i];
    if (n > 6) t_xfer = dv[6];

    uint32_t *const work[] = {&dt_site, &ht_hit, &mh_hit};
    n = counter_line(fp, "uuudd", iv, dv);
    for (int i = 0; i < n && i < 3; i++)
        *work[i] = (uint32_t)iv[i];
    if (n > 3) f_day = (int)iv[3];
    if (n > 4) l_day = (int)iv[4];

    for (int d = 0; d < 31; d++) {
        n = counter_line(fp, "uuru", iv, dv);
        if (n > 0) tm_hit[d] = (uint32_t)iv[0];
        if (n > 1) tm_file[d] = (uint32_t)iv[1];
        if (n > 2) tm_xfer[d] = dv[2];
        if (n > 3) tm_site[d] = (uint32_t)iv[3];
    }
    for (int h = 0; h < 24; h++) {
        n = counter_line(fp, "uur", iv, dv);
        if (n > 0) th_hit[h] = (uint32_t)iv[0];
        if (n > 1) th_file[h] = (uint32_t)iv[1];
        if (n > 2) th_xfer[h] = dv[2];
    }
    // Row 37 (code 505) is the second number of row 36's line; a file
    // without it gives 0.
    response[STATE_RESP_LINES].count = 0;
    for (int r = 0; r < STATE_RESP_LINES; r++) {
        n = counter_line(fp, r == STATE_RESP_LINES - 1 ? "uu" : "u", iv, dv);
        if (n > 0) response[r].count = (uint32_t)iv[0];
        if (n > 1) response[r + 1].count = (uint32_t)iv[1];
    }
}

// Splits a site line into its name and the numbers after it. The numbers are
// taken from the end of the line and the name is everything before the blank
// that precedes them, so a name holding blanks (a site group pattern), a tab,
// or nothing at all survives. Terminates the name in place. 0 = split,
// 1 = the line lacks its fields.
static int split_site(char *line, char **name, const char **nums)
{
    size_t i = strlen(line);
    for (int k = 0; k < SITE_NUMBERS; k++) {
        while (i > 0 && isspace((unsigned char)line[i - 1]))
            i--;
        if (i == 0)
            return 1;
        while (i > 0 && !isspace((unsigned char)line[i - 1]))
            i--;
    }
    if (i == 0)
        return 1;
    line[i - 1] = '\0';
    *name = line;
    *nums = line + i;
    return 0;
}

// A section of sites, up to its end line "0 0 0 0 0" or the end of the file.
static void read_sites(FILE *fp, hnode_table *t, const char *nomem)
{
    long long iv[MAX_FIELDS];
    double dv[MAX_FIELDS];
    while (next_line(fp, st_line) == 0) {
        char *name = nullptr;
        const char *nums = nullptr;
        int whole = 0, bad;
        int n = 0;
        if (!st_cut && split_site(st_line, &name, &nums) == 0)
            n = scan_fields(nums, "fuur", iv, dv, &whole, &bad);
        if (n >= 2 && iv[1] == 0 && strcmp(name, "0") == 0)
            return;
        if (!whole) {
            bad_record();
            continue;
        }
        if (put_hnode_xfer(name, (int)iv[0], (uint32_t)iv[1], (uint32_t)iv[2], dv[3], &ul_bogus,
                           t) != 0)
            say_warning("%s %s\n", say_text(nomem), name);
    }
}

static int put_named(int sec, const long long *iv, const double *dv)
{
    switch (sec) {
    case SEC_URL:  // the stored files value (always 0) is read and dropped
        return put_unode_xfer(st_name, (int)iv[0], (uint32_t)iv[1], dv[3], &ul_bogus, &um_htab);
    case SEC_REF:
        return put_rnode(st_name, (int)iv[0], (uint32_t)iv[1], &ul_bogus, &rm_htab);
    default:
        return put_anode(st_name, (int)iv[0], (uint32_t)iv[1], &ul_bogus, &am_htab);
    }
}

// A section of name and number line pairs, up to its end pair (the name "0"
// with count 0) or the end of the file.
static void read_named(FILE *fp, int sec)
{
    static const char *const kinds[] = {"fuur", "fu", "fu"};
    const char *const nomem[] = {msg_nomem_u, msg_nomem_r, msg_nomem_a};
    long long iv[MAX_FIELDS];
    double dv[MAX_FIELDS];
    while (next_line(fp, st_name) == 0 && next_line(fp, st_line) == 0) {
        int whole, bad;
        int n = scan_fields(st_line, kinds[sec], iv, dv, &whole, &bad);
        if (n >= 2 && iv[1] == 0 && strcmp(st_name, "0") == 0)
            return;
        if (!whole) {
            bad_record();
            continue;
        }
        if (put_named(sec, iv, dv) != 0)
            say_warning("%s %s\n", say_text(nomem[sec]), st_name);
    }
}

// Line 1: the date and time of the last record counted. 0 = taken (also when
// the file is empty: the values stay and no record is skipped), 1 = the line
// is no valid date and time, so the file is unusable.
static int read_when(FILE *fp)
{
    static const struct { long long lo, hi; } ranges[6] = {
        {0, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59},
    };
    if (next_line(fp, st_line) != 0)
        return 0;
    long long v[6];
    const char *s = st_line;
    for (int i = 0; i < 6; i++)
        if (scan_wide(&s, &v[i]) != SCAN_OK || v[i] < ranges[i].lo || v[i] > ranges[i].hi)
            return 1;
    cur_year = (int)v[0];
    cur_month = (int)v[1];
    cur_day = (int)v[2];
    cur_hour = (int)v[3];
    cur_min = (int)v[4];
    cur_sec = (int)v[5];
    return 0;
}

int state_left_alone;

void restore_state()
{
    int why;
    FILE *fp = safe_read_open(state_fname, &why);
    state_left_alone = fp == nullptr && why != READ_MISSING;
    if (fp == nullptr) {
        if (why == READ_MISSING)
            say_warning("%s\n", say_text(msg_no_data));
        else if (why == READ_FAILED)
            say_warning("%s %s\n", say_text(msg_no_open), state_fname);
        return;
    }
    say_progress("%s: ", say_text(msg_get_data));
    if (read_when(fp) != 0) {
        fclose(fp);
        say_warning("%s %s\n", say_text(msg_bad_data), state_fname);
        say_progress("\n");
        return;
    }
    snprintf(cur_tstamp, sizeof cur_tstamp, "%04d%02d%02d%02d%02d%02d", cur_year, cur_month,
             cur_day, cur_hour, cur_min, cur_sec);
    read_counters(fp);
    read_sites(fp, &sm_htab, msg_nomem_mh);
    read_sites(fp, &sd_htab, msg_nomem_dh);
    read_named(fp, SEC_URL);
    read_named(fp, SEC_REF);
    read_named(fp, SEC_AGENT);
    fclose(fp);
    check_dup = 1;
    const char *mon = cur_month >= 1 && cur_month <= 12 ? s_month[cur_month - 1] : "???";
    say_progress("%02d-%s-%04d %02d:%02d:%02d\n", cur_day, say_text(mon), cur_year, cur_hour, cur_min,
                 cur_sec);
}
