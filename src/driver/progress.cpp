// driver/progress.cpp -- the progress line (see progress.h).
#include "driver/progress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "base/say.h"
#include "base/settings.h"
#include "input/reader.h"
#include "lang/lang.h"

// Estimates the time left from the share of the logs read and shows it on one status line.
// progress_start decides whether there is a line at all and starts the clock; ticks then redraw it
// until progress_end clears it. A null reader turns the other calls into no-ops.
static const log_reader *reader;  // null when no progress is shown
static double started, last_drawn;
static int drawn;

static double seconds_now()
{
    // The monotonic clock keeps intervals right when the system time is set during the run.
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

void progress_start(const log_reader *r)
{
    reader = nullptr;
    drawn = 0;
    if (verbose <= 1 || !isatty(STDERR_FILENO) || log_progress(r) < 0)
        return;
    reader = r;
    started = last_drawn = seconds_now();
}

int progress_due()
{
    return reader != nullptr && (!drawn || seconds_now() - last_drawn >= 0.5);
}

void progress_tick(unsigned long lines)
{
    if (reader != nullptr)
        progress_tick_at(lines, log_progress(reader));
}

void progress_tick_at(unsigned long lines, double share)
{
    if (reader == nullptr)
        return;
    double t = seconds_now();
    if (drawn && t - last_drawn < 0.5)
        return;
    last_drawn = t;
    double spent = t - started;
    if (share <= 0 || spent <= 0)
        return;
    // Assumes a steady pace: a quarter read after 10 seconds gives 10 / 0.25 - 10, so 30 seconds
    // left.
    double left = spent / share - spent;
    say_status("%3.0f%% %s, %.0f %s, %.0f %s  ", share * 100.0, say_text(msg_prog_read),
               (double)lines / spent, say_text(msg_prog_rate), left > 0 ? left : 0.0,
               say_text(msg_prog_left));
    drawn = 1;
}

void progress_end()
{
    if (reader != nullptr && drawn)
        say_status_clear();
    reader = nullptr;
    drawn = 0;
}
