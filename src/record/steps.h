// record/steps.h -- the steps of a record's processing, for the two ways a
// record goes: all steps at once on one thread (process.cpp), or parsed and
// dated on a worker thread and counted in log order on the main thread
// (the threaded path). Both call these, so a record is counted the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/logrec.h"

struct log_reader;
struct nlist;

// A line of LOG_LINE_SIZE - 1 characters, part, that filled a whole read:
// its message said, and the rest of the line read and dropped. The caller
// counts it as bad.
void drop_oversized_line(log_reader *r, const char *part, size_t len);
// The message for the line in buffer (tmp_buf as read), which the parser
// rejected; number is its number in its log. Returns 1 for the header line
// that begins a log ("format=..."), which the caller counts as ignored, 0
// for a bad line, counted as bad.
int say_rejected_line(uint64_t number);

// 1 when VirtualHost names hosts and the record just parsed is of another
// (a record of a format without virtual hosts is never refused).
int vhost_refused();

struct rec_time {
    int year, month, day, hour, min, sec;
};

// Reads the date field dt[0..len); 0 when the date is bad.
int read_date(const char *dt, size_t len, rec_time *t);
// The message for a record with a bad date; line[0..len) is the line as read.
void say_bad_date(const char *line, size_t len);
// 1 when the previous run has counted the record already (while check_dup
// is set); may close the month restored, when the record begins another.
int seen_before(const rec_time *t);
// What advance_time makes of a record.
enum {
    TIME_COUNTED = 0,    // it is counted in the current month, at *t
    TIME_NEW_MONTH = 1,  // it begins a new month
    TIME_EARLIER = 2,    // it belongs to an earlier month, more than an hour back: not counted
};
// Moves the current hour and day forward to the record's, closing them; the
// time never moves back. A record older than the current time closes
// nothing: one of the current month is counted under its own day and hour,
// one of the month just closed at most an hour older is first moved to the
// current time, in *t, and counted there, and one further back is
// TIME_EARLIER. TIME_NEW_MONTH: the caller closes the month before the
// record is counted (hour and day close first, so the closed month's report
// holds its last day's distinct sites and its last hour's peak); the caller
// then calls begin_new_month.
int advance_time(rec_time *t);
void begin_new_month(const rec_time *t);
// 1 when an ignore list names the record (its fields as cleaned).
int record_ignored(const log_struct *rec, const log_lengths *len);
// The first entry of the list that matches str[0..len), or null (also for an
// empty list).
nlist *match_list(nlist *list, const char *str, size_t len);
// The pattern of the group entry of each kind (GROUP_URL .. GROUP_AGENT of
// tally/record_tally.h) that the record is counted under, or null.
void match_groups(const log_struct *rec, const log_lengths *len, const char **groups);
// The month's hits, files and bytes, by day and by hour.
void count_counters(const rec_time *t, uint64_t size, int is_file);
