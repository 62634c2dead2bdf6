// record/process.cpp -- the processing of one record: date, duplicate check,
// cleanup, time bookkeeping, ignore lists and counting.
#include "record/process.h"

#include <cstdio>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "base/text.h"
#include "input/logrec.h"
#include "lang/lang.h"
#include "record/cleanup.h"
#include "record/kinds.h"
#include "record/steps.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"
#include "tally/parts.h"
#include "tally/record_tally.h"

const char *const log_month[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The number at pos of the date text, read as atoi reads it; positions past
// the text's end read as no digits.
static int date_number(const char *dt, size_t len, size_t pos)
{
    return pos < len ? atoi_span(dt + pos, dt + len) : 0;
}

static int is_digit(char c) { return c >= '0' && c <= '9'; }

// The month of three letters at p: 1 for "Jan" to 12 for "Dec", 0 for none.
static int month_number(const char *p)
{
    for (int i = 0; i < 12; i++)
        if (p[0] == log_month[i][0] && p[1] == log_month[i][1] && p[2] == log_month[i][2])
            return i + 1;
    return 0;
}

// The usual shape "[dd/Mmm/yyyy:hh:mm:ss" followed by a non-digit: every
// number then reads as its two or four digits.
static int usual_date(const char *dt, size_t len)
{
    return len >= 21 && is_digit(dt[1]) && is_digit(dt[2]) && dt[3] == '/' && dt[7] == '/' &&
           is_digit(dt[8]) && is_digit(dt[9]) && is_digit(dt[10]) && is_digit(dt[11]) &&
           dt[12] == ':' && is_digit(dt[13]) && is_digit(dt[14]) && dt[15] == ':' &&
           is_digit(dt[16]) && is_digit(dt[17]) && dt[18] == ':' && is_digit(dt[19]) &&
           is_digit(dt[20]) && (len == 21 || !is_digit(dt[21]));
}

static int two_digits(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

int read_date(const char *dt, size_t len, rec_time *t)
{
    t->month = len >= 7 ? month_number(dt + 4) : 0;
    if (usual_date(dt, len)) {
        t->year = two_digits(dt + 8) * 100 + two_digits(dt + 10);
        t->day = two_digits(dt + 1);
        t->hour = two_digits(dt + 13);
        t->min = two_digits(dt + 16);
        t->sec = two_digits(dt + 19);
    } else {
        t->year = date_number(dt, len, 8);
        t->day = date_number(dt, len, 1);
        t->hour = date_number(dt, len, 13);
        t->min = date_number(dt, len, 16);
        t->sec = date_number(dt, len, 19);
    }
    if (t->hour > 23 || t->hour < 0)
        t->hour = 0;
    return t->month != 0 && t->day >= 1 && t->day <= 31 && t->min >= 0 && t->min <= 59 &&
           t->sec >= 0 && t->sec <= 59 && t->year >= 0 && t->year <= 9999;
}

static void start_month_at(const rec_time *t)
{
    cur_year = t->year;
    cur_month = t->month;
    cur_day = t->day;
    cur_hour = t->hour;
    cur_min = t->min;
    cur_sec = t->sec;
    f_day = l_day = t->day;
}

int seen_before(const rec_time *t)
{
    char stamp[72];  // a valid date gives 14 digits; the room is for the compiler's proof
    snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t->year, t->month, t->day,
             t->hour, t->min, t->sec);
    if (strcmp(stamp, cur_tstamp) <= 0)
        return 1;
    check_dup = 0;
    if (t->month != cur_month || t->year != cur_year) {
        // The restored month is over; the previous run wrote its report.
        clear_month();
        dt_site = 0;
        ht_hit = 0;
        start_month_at(t);
    }
    return 0;
}

// Days from 1 March of year 0 to the given date; only differences are used.
static long long day_number(int year, int month, int day)
{
    long long y = month <= 2 ? year - 1 : year;
    long long m = month <= 2 ? month + 9 : month - 3;
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
}

static long long seconds_of(int year, int month, int day, int hour, int min, int sec)
{
    return ((day_number(year, month, day) * 24 + hour) * 60 + min) * 60LL + sec;
}

// A server writes a request to its log when the request ends, stamped with
// the time it began, so a record often follows records stamped a little
// later, and a clock set right after a start stamps records far back. The
// time therefore only moves forward: moving it back would close the
// current hour, day or month and begin the earlier one afresh, and the next
// record would close that one again, holding only the older record (a
// month's page and history overwritten by a handful of records, a day's
// distinct sites cut short).
//
// An older record of the current month is counted under its own day and
// hour; its site counts among the current day's sites, its hit in the
// current hour's run (the peak of an hour closed is not opened again). The
// page of an earlier month is written already: a record at most
// LATE_SECONDS older than the current time (one of the last minutes of the
// month just closed) is counted at the current time, and one further back
// is left out (TIME_EARLIER).
enum { LATE_SECONDS = 3600 };

static int older_record(rec_time *t, long long behind)
{
    if (t->year == cur_year && t->month == cur_month) {
        if (t->day < f_day)
            f_day = t->day;  // a day before the first one counted (a restored month)
        if (t->day > l_day)
            l_day = t->day;  // only a state file of odd days puts one past it
        return behind > LATE_SECONDS ? TIME_BACK : TIME_COUNTED;
    }
    if (behind > LATE_SECONDS)
        return TIME_EARLIER;
    t->year = cur_year;
    t->month = cur_month;
    t->day = cur_day;
    t->hour = cur_hour;
    t->min = cur_min;
    t->sec = cur_sec;
    return TIME_COUNTED;
}

int advance_time(rec_time *t)
{
    if (cur_month == 0)
        start_month_at(t);
    long long now = seconds_of(cur_year, cur_month, cur_day, cur_hour, cur_min, cur_sec);
    long long then = seconds_of(t->year, t->month, t->day, t->hour, t->min, t->sec);
    if (then < now)
        return older_record(t, now - then);
    cur_sec = t->sec;
    cur_min = t->min;
    int new_month = t->month != cur_month || t->year != cur_year;
    int new_day = t->day != cur_day;
    if (t->hour != cur_hour || new_day || new_month) {
        if (ht_hit > mh_hit)
            mh_hit = ht_hit;
        ht_hit = 0;
        cur_hour = t->hour;
    }
    if (new_day || new_month) {
        tally_close_day(cur_day);
        cur_day = t->day;
    }
    if (new_month)
        return TIME_NEW_MONTH;
    if (t->day > l_day)
        l_day = t->day;
    return TIME_COUNTED;
}

earlier_records earlier_recs;

void note_earlier_record(const char *log, uint64_t line)
{
    if (earlier_recs.count++ != 0)
        return;
    str_copy(earlier_recs.log, log != nullptr ? log : "");
    earlier_recs.line = line;
    earlier_recs.year = cur_year;
    earlier_recs.month = cur_month;
}

nlist *match_list(nlist *list, const char *str, size_t len)
{
    return list != nullptr ? isinlist_len(list, str, len) : nullptr;
}

int record_ignored(const log_struct *rec, const log_lengths *len)
{
    return match_list(ignored_sites, rec->hostname, len->hostname) ||
           match_list(ignored_urls, rec->url, len->url) ||
           match_list(ignored_agents, rec->agent, len->agent) ||
           match_list(ignored_refs, rec->refer, len->refer);
}

// The tables that ran out of memory, each with its message and its name.
static void report_failed_tallies(int failed)
{
    if (failed & TALLY_FAILED_DAY_SITE)
        say_warning("%s %s\n", say_text(msg_nomem_dh), log_rec.hostname);
    if (failed & TALLY_FAILED_MONTH_SITE)
        say_warning("%s %s\n", say_text(msg_nomem_mh), log_rec.hostname);
    if (failed & TALLY_FAILED_URL)
        say_warning("%s %s\n", say_text(msg_nomem_u), log_rec.url);
    if (failed & TALLY_FAILED_REF)
        say_warning("%s %s\n", say_text(msg_nomem_r), log_rec.refer);
    if (failed & TALLY_FAILED_AGENT)
        say_warning("%s %s\n", say_text(msg_nomem_a), log_rec.agent);
}

void count_counters(const rec_time *t, uint64_t size, int is_file)
{
    int d = t->day - 1, h = t->hour;
    t_xfer += (double)size;
    tm_xfer[d] += (double)size;
    tm_hit[d]++;
    th_xfer[h] += (double)size;
    t_hit++;
    ht_hit++;
    th_hit[h]++;
    if (is_file) {
        t_file++;
        tm_file[d]++;
        th_file[h]++;
    }
}

void match_groups(const log_struct *rec, const log_lengths *len, const char **groups)
{
    nlist *const lists[4] = {group_urls, group_sites, group_refs, group_agents};
    const char *const texts[4] = {rec->url, rec->hostname, rec->refer, rec->agent};
    const size_t lens[4] = {len->url, len->hostname, len->refer, len->agent};
    for (int k = GROUP_URL; k <= GROUP_AGENT; k++) {
        const nlist *g = match_list(lists[k], texts[k], lens[k]);
        groups[k] = g != nullptr ? g->string : nullptr;
    }
}

static void count_groups(int is_file)
{
    const char *groups[4];
    match_groups(&log_rec, &log_len, groups);
    for (int k = GROUP_URL; k <= GROUP_AGENT; k++)
        if (groups[k] != nullptr)
            tally_group(k, groups[k], log_rec.xfer_size, (uint32_t)is_file);
}

// The ignore lists, then the counting: what is left of a record once the
// time has moved to it.
static void count_record(const rec_time *t)
{
    if (record_ignored(&log_rec, &log_len)) {
        ign_rec++;
        return;
    }
    response[resp_row(log_rec.resp_code)].count++;
    int is_file = log_rec.resp_code == 200;
    if (tally_parts == 1) {
        int failed = tally_record(&log_rec, &log_len);
        if (failed)
            report_failed_tallies(failed);
    } else {
        tally_record_apart(&log_rec, &log_len);
    }
    count_kinds();
    count_counters(t, log_rec.xfer_size, is_file);
    count_groups(is_file);
}

// The time of the record of a new month, while its caller closes the old
// month; the record itself waits in log_rec.
static rec_time waiting_time;

int process_record()
{
    // Cleaning a record that turns out bad or counted already changes
    // nothing but its fields, which are then not used.
    clean_record(&log_len);
    rec_time t;
    if (!read_date(log_rec.datetime, log_len.datetime, &t)) {
        bad_rec++;
        say_bad_date(tmp_buf, tmp_buf_len);
        return RECORD_DONE;
    }
    good_rec = 1;
    if (check_dup && seen_before(&t)) {
        ign_rec++;
        return RECORD_DONE;
    }
    int step = advance_time(&t), t_back = step == TIME_BACK;
    switch (step) {
    case TIME_NEW_MONTH:
        waiting_time = t;
        return RECORD_NEW_MONTH;
    case TIME_EARLIER:
        ign_rec++;
        return RECORD_EARLIER;
    default:
        count_record(&t);
        return t_back ? RECORD_BACK : RECORD_DONE;
    }
}

void begin_new_month(const rec_time *t)
{
    cur_month = t->month;
    cur_year = t->year;
    f_day = l_day = t->day;
}

void say_bad_date(const char *line, size_t len)
{
    say_record(msg_bad_date);
    if (debug_mode) {
        say_warning(":\n");
        say_warning_bytes(line, strnlen(line, len));
        say_warning("\n");
    } else {
        say_warning("\n");
    }
    say_record_end();
}

void count_waiting_record()
{
    begin_new_month(&waiting_time);
    count_record(&waiting_time);
}
