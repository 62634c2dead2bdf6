// driver/logs.cpp -- the logs of the run (see logs.h).
#include "driver/logs.h"

#include "base/say.h"
#include "base/settings.h"
#include "driver/progress.h"
#include "driver/run.h"
#include "input/reader.h"
#include "lang/lang.h"
#include "record/loop.h"
#include "record/process.h"

int logs_unopened, logs_damaged;
uint64_t lines_resumed;

void reset_run_logs()
{
    logs_unopened = logs_damaged = 0;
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
static void begin_log(const log_reader *r)
{
    uint64_t skipped = log_skipped(r);
    total_rec += (uint32_t)skipped;
    ign_rec += (uint32_t)skipped;
    lines_resumed += log_start(r) == LOG_RESUMED ? skipped : 0;
    switch (log_start(r)) {
    case LOG_RESUMED:
        say_progress("%s %llu, %s\n", say_text(msg_log_skip), (unsigned long long)skipped,
                     log_name(r));
        break;
    case LOG_CHANGED:
        say_warning("%s %s\n", say_text(msg_log_changed), log_name(r));
        break;
    case LOG_CHANGED_LOST:
        say_warning("%s %s\n", say_text(msg_log_lost), log_name(r));
        break;
    default:
        break;
    }
}

void read_log(log_reader *r)
{
    progress_start(r);
    int more = log_current(r) >= 0 || next_log(r);
    while (more) {
        begin_log(r);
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
        if (log_damaged(r)) {
            say_error("%s %s\n", say_text(msg_log_damaged), log_name(r));
            logs_damaged++;
        }
        more = next_log(r);
    }
    progress_end();
}
