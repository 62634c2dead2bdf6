// persist/state.cpp -- restore_state: the previous run's month read back.
// The file is written by save_state (state_save.cpp); state.h describes it.
// It comes from outside, so every line is read with a bound and every number
// into a wide temporary that is checked before anything is stored.
//
// A file is taken whole or not at all: the first line that does not read
// back as save_state writes it (a field missing, out of range or followed by
// more text, a name longer than its node holds, a section cut short, an
// unknown section, an end section missing or not matching the bytes before
// it) refuses the whole file. Whatever was restored up to there
// is cleared again, the file is moved aside (statmill.current.bad) so that
// nothing is lost, and the month starts afresh. A half-restored month would
// show counters of one run beside the tables of another.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/log_positions.h"
#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"
#include "persist/fields.h"
#include "persist/safe_file.h"
#include "persist/state.h"
#include "persist/state_sections.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"

enum { MAX_FIELDS = 7, SITE_NUMBERS = 4 };
enum { SEC_URL, SEC_REF, SEC_AGENT };

int state_left_alone, state_refused;

static FILE *st_fp;
static unsigned long st_line_no;  // lines read so far
static char st_line[FILE_LINE_SIZE];   // the line being read
static char st_name[FILE_LINE_SIZE];   // the name line of a URL, referrer or agent
static int st_cut;                // the line was not read whole (too long, or a NUL)
static int st_ended;              // a line feed ended it
static int st_at_end;             // a line was wanted after the last one
static int st_format;             // STATE_PLAIN ..., as line 95 tells it
// The bytes read before the line just read and their check, and the same
// with that line: what the end section compares.
static uint64_t st_bytes_before, st_check_before, st_bytes, st_check;

// The next line into buf: 0, or 1 at the end of the file. A line longer than
// the buffer, or one holding a NUL byte, is damage: nothing the program
// writes is like that.
static int next_line(char *buf)
{
    if (read_line_ended(st_fp, buf, FILE_LINE_SIZE, &st_cut, &st_ended) != 0) {
        st_at_end = 1;
        return 1;
    }
    st_line_no++;
    st_bytes_before = st_bytes;
    st_check_before = st_check;
    if (!st_cut) {
        size_t n = strlen(buf);
        st_check = text_check_more(st_check, buf, n);
        st_bytes += n;
        if (st_ended) {
            st_check = text_check_more(st_check, "\n", 1);
            st_bytes++;
        }
    }
    return st_cut;
}

// 1 when the text at s, after blanks, is a whole decimal number: digits up
// to a blank or the end (an amount of bytes as "%.0f" writes it).
static int whole_digits(const char *s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    size_t n = strspn(s, "0123456789");
    return n > 0 && (s[n] == '\0' || isspace((unsigned char)s[n]));
}

// Reads the fields of a line, one letter of kinds each: 'u' a 32-bit counter,
// 'f' a node flag, 'd' a day 1..31, 'r' a byte amount (a whole number written
// with %.0f). Whole numbers go to iv[i], amounts to dv[i]. 0 when every
// field is there and valid with nothing after them, 1 otherwise.
static int scan_fields(const char *s, const char *kinds, long long *iv, double *dv)
{
    static const struct { char kind; long long lo, hi; } ranges[] = {
        {'u', 0, UINT32_MAX}, {'f', NODE_NORMAL, NODE_GROUP}, {'d', 1, 31},
    };
    for (int i = 0; kinds[i] != '\0'; i++) {
        if (kinds[i] == 'r') {
            if (!whole_digits(s) || scan_real(&s, &dv[i]) != SCAN_OK)
                return 1;
            continue;
        }
        if (scan_wide(&s, &iv[i]) != SCAN_OK)
            return 1;
        for (const auto &g : ranges)
            if (g.kind == kinds[i] && (iv[i] < g.lo || iv[i] > g.hi))
                return 1;
    }
    return !at_line_end(s);
}

// The next line, read as the fields of kinds. 0 = read, 1 = damaged or missing.
static int counter_line(const char *kinds, long long *iv, double *dv)
{
    return next_line(st_line) != 0 || scan_fields(st_line, kinds, iv, dv) != 0;
}

// Line 1: the date and time of the last record counted.
static int read_when()
{
    long long v[6];
    if (counter_line("uuuuuu", v, nullptr) != 0)
        return 1;
    static const struct { long long lo, hi; } ranges[6] = {
        {0, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59},
    };
    for (int i = 0; i < 6; i++)
        if (v[i] < ranges[i].lo || v[i] > ranges[i].hi)
            return 1;
    cur_year = (int)v[0];
    cur_month = (int)v[1];
    cur_day = (int)v[2];
    cur_hour = (int)v[3];
    cur_min = (int)v[4];
    cur_sec = (int)v[5];
    return 0;
}

// Line 95: row 36 (code 504), then row 37 (code 505) and the format, which
// tell the writer (state.h). A file without row 37 leaves it at 0.
static int read_line_95(long long *iv, double *dv)
{
    static const char *const kinds[] = {"uuu", "uu", "u"};
    if (next_line(st_line) != 0)
        return 1;
    int k = 0;
    while (k < 3 && scan_fields(st_line, kinds[k], iv, dv) != 0)
        k++;
    if (k == 3 || (k == 0 && iv[2] != STATE_CHECKED))
        return 1;
    st_format = k == 0 ? STATE_CHECKED : k == 1 ? STATE_ROW_37 : STATE_PLAIN;
    response[STATE_RESP_LINES - 1].count = (uint32_t)iv[0];
    response[STATE_RESP_LINES].count = st_format == STATE_PLAIN ? 0 : (uint32_t)iv[1];
    return 0;
}

static int read_counters()
{
    long long iv[MAX_FIELDS];
    double dv[MAX_FIELDS];
    uint32_t *const totals[] = {&t_hit, &t_file, &t_site, &t_url, &t_ref, &t_agent};
    if (counter_line("uuuuuur", iv, dv) != 0)
        return 1;
    for (int i = 0; i < 6; i++)
        *totals[i] = (uint32_t)iv[i];
    t_xfer = dv[6];

    uint32_t *const work[] = {&dt_site, &ht_hit, &mh_hit};
    if (counter_line("uuudd", iv, dv) != 0)
        return 1;
    for (int i = 0; i < 3; i++)
        *work[i] = (uint32_t)iv[i];
    f_day = (int)iv[3];
    l_day = (int)iv[4];

    for (int d = 0; d < 31; d++) {
        if (counter_line("uuru", iv, dv) != 0)
            return 1;
        tm_hit[d] = (uint32_t)iv[0];
        tm_file[d] = (uint32_t)iv[1];
        tm_xfer[d] = dv[2];
        tm_site[d] = (uint32_t)iv[3];
    }
    for (int h = 0; h < 24; h++) {
        if (counter_line("uur", iv, dv) != 0)
            return 1;
        th_hit[h] = (uint32_t)iv[0];
        th_file[h] = (uint32_t)iv[1];
        th_xfer[h] = dv[2];
    }
    for (int r = 0; r < STATE_RESP_LINES - 1; r++) {
        if (counter_line("u", iv, dv) != 0)
            return 1;
        response[r].count = (uint32_t)iv[0];
    }
    return read_line_95(iv, dv);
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

// 1 when a node read as these values would be written as the end line of
// its table: the name "0" and every number 0. The program writes no such
// node (every node holds a hit), and its line would not read back.
static int ends_in_disguise(const char *name, const long long *iv, const double *dv,
                            const char *kinds)
{
    if (strcmp(name, "0") != 0)
        return 0;
    for (int i = 0; kinds[i] != '\0'; i++)
        if (kinds[i] == 'r' ? dv[i] != 0 : iv[i] != 0)
            return 0;
    return 1;
}

// 1 when a name is longer than its node holds: this program never writes
// one, so it is damage, but in a file of the plain format, whose readers
// cut it to the node, it is cut here too.
static int too_long(char *name, size_t cap)
{
    if (strlen(name) <= cap)
        return 0;
    if (st_format != STATE_PLAIN)
        return 1;
    name[cap] = '\0';
    return 0;
}

// A section of sites, up to its end line "0 0 0 0 0".
static int read_sites(hnode_table *t, const char *nomem)
{
    long long iv[MAX_FIELDS];
    double dv[MAX_FIELDS];
    for (;;) {
        if (next_line(st_line) != 0)
            return 1;
        if (strcmp(st_line, "0 0 0 0 0") == 0)
            return 0;
        char *name;
        const char *nums;
        if (split_site(st_line, &name, &nums) != 0 || too_long(name, HNODE_CAP) ||
            scan_fields(nums, "fuur", iv, dv) != 0 || ends_in_disguise(name, iv, dv, "fuur"))
            return 1;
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

// A section of name and number line pairs, up to its end pair: the name "0"
// and the numbers 0.
static int read_named(int sec)
{
    static const char *const kinds[] = {"fuur", "fu", "fu"};
    static const char *const end_numbers[] = {"0 0 0 0", "0 0", "0 0"};
    static const size_t caps[] = {UNODE_CAP, RNODE_CAP, ANODE_CAP};
    const char *const nomem[] = {msg_nomem_u, msg_nomem_r, msg_nomem_a};
    long long iv[MAX_FIELDS];
    double dv[MAX_FIELDS];
    for (;;) {
        if (next_line(st_name) != 0 || too_long(st_name, caps[sec]) || next_line(st_line) != 0)
            return 1;
        if (strcmp(st_name, "0") == 0 && strcmp(st_line, end_numbers[sec]) == 0)
            return 0;
        if (scan_fields(st_line, kinds[sec], iv, dv) != 0 ||
            ends_in_disguise(st_name, iv, dv, kinds[sec]))
            return 1;
        if (put_named(sec, iv, dv) != 0)
            say_warning("%s %s\n", say_text(nomem[sec]), st_name);
    }
}

// The end section: its line holds the bytes of the file before its header
// and their check, then the file ends. 0 = the file is whole.
static int read_end()
{
    uint64_t bytes = st_bytes_before, check = st_check_before;  // before "[end]"
    char want[64];
    snprintf(want, sizeof want, "%llu %016llx", (unsigned long long)bytes,
             (unsigned long long)check);
    if (st_format != STATE_CHECKED || next_line(st_line) != 0 || !st_ended ||
        strcmp(st_line, want) != 0)
        return 1;
    return next_line(st_line) == 0 || st_cut;  // nothing after it
}

// The sections after the agents, each from its header line "[name]" to the
// next header or the end of the file, the end section last. *any is set
// when there was one. A file of the plain format has none; one that this
// program writes ends with the end section.
static int read_sections(int *any)
{
    const state_section *sec = nullptr;
    int seen[STATE_SECTIONS_MAX] = {0};
    *any = 0;
    while (next_line(st_line) == 0) {
        size_t len = strlen(st_line);
        if (st_format == STATE_PLAIN)
            return 1;
        if (len >= 2 && st_line[0] == '[' && st_line[len - 1] == ']') {
            st_line[len - 1] = '\0';
            if (strcmp(st_line + 1, "end") == 0)
                return read_end();
            int i = find_state_section(st_line + 1);
            if (i < 0 || seen[i])
                return 1;
            seen[i] = 1;
            sec = &state_sections[i];
            *any = 1;
        } else if (sec == nullptr || sec->read_line(st_line) != 0) {
            return 1;
        }
    }
    // A line that could not be read whole ends the file as damage, and so
    // does the want of the end section.
    return st_cut || st_format == STATE_CHECKED;
}

// Reads the whole file. 0 = restored, 1 = damaged at line st_line_no.
static int read_state(int *any_section)
{
    *any_section = 0;
    if (read_when() != 0 || read_counters() != 0)
        return 1;
    if (read_sites(&sm_htab, msg_nomem_mh) != 0 || read_sites(&sd_htab, msg_nomem_dh) != 0)
        return 1;
    if (read_named(SEC_URL) != 0 || read_named(SEC_REF) != 0 || read_named(SEC_AGENT) != 0)
        return 1;
    return read_sections(any_section);
}

// Everything the file can set, back at its start value.
static void forget_state()
{
    clear_month();
    dt_site = ht_hit = 0;
    reset_current_time();
    clear_state_sections();
}

// Moves the damaged file aside (keep_aside); when that fails, the file
// stays and is left alone.
static void keep_damaged()
{
    char bad[600];
    if (keep_aside(state_fname, bad, sizeof bad) == 0) {
        unlink(state_fname);
        say_error("%s %s\n", say_text(msg_state_kept), bad);
        return;
    }
    say_error("%s %s\n", say_text(msg_state_stays), state_fname);
    state_left_alone = 1;
}

int restore_state()
{
    int why;
    state_refused = 0;
    clear_state_sections();
    st_fp = safe_read_open(state_fname, &why);
    state_left_alone = st_fp == nullptr && why != READ_MISSING;
    if (st_fp == nullptr) {
        if (why == READ_MISSING)  // the first run: nothing to warn of
            say_progress("%s\n", say_text(msg_no_data));
        return state_left_alone;
    }
    say_progress("%s: ", say_text(msg_get_data));
    st_line_no = 0;
    st_at_end = 0;
    st_bytes = st_bytes_before = 0;
    st_check = st_check_before = TEXT_CHECK_START;
    int any_section;
    int damaged = read_state(&any_section);
    int failed = ferror(st_fp);
    fclose(st_fp);
    st_fp = nullptr;
    if (failed) {  // a read that failed tells nothing of the file's content
        forget_state();
        say_progress("\n");
        say_error("%s %s\n", say_text(msg_no_open), state_fname);
        state_left_alone = 1;
        return 1;
    }
    if (damaged) {
        forget_state();
        say_progress("\n");
        say_error("%s %s, %s %lu\n", say_text(msg_state_bad), state_fname,
                  say_text(msg_state_line), st_line_no + (st_at_end ? 1 : 0));
        keep_damaged();
        state_refused = 1;
        return 0;
    }
    // The chains were rebuilt by head insertion, the reverse of the stored
    // order; turned round they walk as the previous run's did, so an
    // incremental run breaks ties in the top tables as one run would.
    rev_hlist(&sm_htab);
    rev_hlist(&sd_htab);
    rev_ulist(&um_htab);
    rev_rlist(&rm_htab);
    rev_alist(&am_htab);
    snprintf(cur_tstamp, sizeof cur_tstamp, "%04d%02d%02d%02d%02d%02d", cur_year, cur_month,
             cur_day, cur_hour, cur_min, cur_sec);
    // A file without sections comes from before the logs' positions were
    // kept: its records are told from new ones by their time.
    check_dup = !any_section;
    say_progress("%02d-%s-%04d %02d:%02d:%02d\n", cur_day, say_text(s_month[cur_month - 1]),
                 cur_year, cur_hour, cur_min, cur_sec);
    return 0;
}
