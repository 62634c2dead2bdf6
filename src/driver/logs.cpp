// driver/logs.cpp -- the logs of the run (see logs.h).
#include "driver/logs.h"

#include "base/say.h"
#include "base/settings.h"
#include "driver/progress.h"
#include "driver/run.h"
#include "input/formats.h"
#include "input/reader.h"
#include "input/source.h"
#include "lang/lang.h"
#include "record/loop.h"
#include "record/process.h"
#include "record/threads.h"
#include "tally/nlist.h"
#include "tally/parts.h"

int logs_unopened, logs_damaged, logs_refused;
uint64_t lines_resumed;

void reset_run_logs()
{
    logs_unopened = logs_damaged = logs_refused = 0;
    lines_resumed = 0;
}

log_reader *open_run_logs(const char *const *names, int n)
{
    log_reader *r = new_log_reader();
    if (r == nullptr) {
        say_error("%s %s\n", say_text(msg_log_err), n > 0 ? names[0] : "STDIN");
        logs_unopened = n > 0 ? n : 1;
        return nullptr;
    }
    for (int i = 0; i < (n > 0 ? n : 1); i++) {
        const char *name = n > 0 ? names[i] : nullptr;
        if (add_log(r, name) != 0) {
            say_error("%s %s\n", say_text(msg_log_err), name != nullptr ? name : "STDIN");
            logs_unopened++;
        } else {
            say_progress("%s %s\n", say_text(msg_log_use), name != nullptr ? name : "STDIN");
        }
    }
    if (logs_unopened == (n > 0 ? n : 1)) {
        close_log(r);
        return nullptr;
    }
    hold_last_line(r, incremental);
    return r;
}

// The start of a log: what a previous run counted of it is skipped, and
// counted as ignored lines in the run summary.
static void begin_log(const char *name, uint64_t skipped, int start)
{
    total_rec += (uint32_t)skipped;
    ign_rec += (uint32_t)skipped;
    lines_resumed += start == LOG_RESUMED ? skipped : 0;
    switch (start) {
    case LOG_RESUMED:
        say_progress("%s %llu, %s\n", say_text(msg_log_skip), (unsigned long long)skipped, name);
        break;
    case LOG_CHANGED:
        say_warning("%s %s\n", say_text(msg_log_changed), name);
        break;
    case LOG_CHANGED_LOST:
        say_warning("%s %s\n", say_text(msg_log_lost), name);
        break;
    default:
        break;
    }
}

// A log none of whose first lines is a record of the run's format: one
// error, with a line of the format and the first line that failed.
static void refuse_log(const char *name, const char *failed, size_t failed_len,
                       uint64_t number)
{
    say_error("%s %s %s %s\n", say_text(msg_fmt_none), name, say_text(msg_fmt_is),
              log_format_name());
    say_error("  %s %s\n", say_text(msg_fmt_example), log_format_example());
    say_error("  %s %llu: %.*s\n", say_text(msg_fmt_failed), (unsigned long long)number,
              (int)failed_len, failed);
    logs_refused++;
}

// With "auto", the format is chosen from the first lines of the first log
// and said; a VirtualHost setting that the format cannot use is reported.
static void settle_log_format(log_reader *r)
{
    if (log_format == FMT_AUTO) {
        const char *bytes = "";
        size_t len = log_current(r) >= 0 || next_log(r) ? fill_ahead(r, &bytes) : 0;
        choose_log_format(bytes, len);
        say_progress("%s %s\n", say_text(msg_log_format), log_format_name());
    }
    if (virtual_hosts != nullptr && !format_has_vhost())
        say_warning("%s %s\n", say_text(msg_vhost_unused), log_format_name());
}

static void end_log(const char *name, int damaged)
{
    if (damaged) {
        say_error("%s %s\n", say_text(msg_log_damaged), name);
        logs_damaged++;
    }
}

// The threaded record path's loop: the same steps as below, in the same
// order, told by threaded_loop.
static void read_log_threaded()
{
    for (;;) {
        int stop = threaded_loop();
        if (stop == LOOP_END)
            break;
        const log_event *e = threaded_event();
        switch (stop) {
        case LOOP_NEW_MONTH:
            month_close();
            threaded_count_waiting();
            break;
        case LOOP_LOG_START:
            begin_log(e->name, e->skipped, e->start);
            if (e->refused)
                refuse_log(e->name, e->failed, e->failed_len, e->failed_number);
            break;
        case LOOP_LOG_END:
            end_log(e->name, e->damaged);
            break;
        default:
            if (progress_due()) {
                threaded_say_all();  // the line comes after what was said before it
                progress_tick_at(total_rec, threaded_share());
            }
            break;
        }
    }
    tally_threads_stop();  // before the batches the parts read from go
    threaded_stop();
}

int run_workers;

void read_log(log_reader *r)
{
    progress_start(r);
    // "auto" starts the first log to look at it: a compressed one is decoded
    // by a thread of its own already then, as threaded_start has the others.
    if (run_workers > 0)
        source_decode_ahead = 1;
    settle_log_format(r);
    if (run_workers > 0 && threaded_start(r, run_workers) == 0) {
        read_log_threaded();
        progress_end();
        return;
    }
    // Read in one thread; tables already split count in every part here.
    tally_threads_stop();
    int more = log_current(r) >= 0 || next_log(r);
    static log_refusal refusal;
    while (more) {
        begin_log(log_name(r), log_skipped(r), log_start(r));
        if (begin_log_lines(r, &refusal))
            refuse_log(log_name(r), refusal.line, refusal.len, refusal.number);
        for (;;) {
            int stop = record_loop(r);
            if (stop == LOOP_END)
                break;
            if (stop == LOOP_NEW_MONTH) {
                month_close();
                count_waiting_record();
            } else {
                progress_tick(total_rec);
            }
        }
        end_log(log_name(r), log_damaged(r));
        more = next_log(r);
    }
    tally_sync();
    progress_end();
}
