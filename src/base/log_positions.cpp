// base/log_positions.cpp -- the table of log positions (see log_positions.h).
#include "base/log_positions.h"

#include <cstdlib>
#include <cstring>

// Holds the log table as one growing array, newest entry first: a log just read enters at the
// front, a stored one at the end, so stored entries must be added newest first. Clearing resets
// only the count, and the memory is reused.
log_position *log_positions;
int log_position_count;
static int log_position_cap;

void clear_log_positions() { log_position_count = 0; }

// Room for one entry more. 0 = there is, 1 = no memory.
static int grow_positions()
{
    if (log_position_count < log_position_cap)
        return 0;
    int cap = log_position_cap != 0 ? 2 * log_position_cap : LOG_POSITIONS_KEPT;
    log_position *grown = (log_position *)realloc(log_positions, (size_t)cap * sizeof *grown);
    // A failed realloc leaves the old block valid, so the table and its capacity change only after
    // success.
    if (grown == nullptr)
        return 1;
    log_positions = grown;
    log_position_cap = cap;
    return 0;
}

void keep_log_position(const log_position *p, int replaces)
{
    log_position keep = *p;  // p may point into the table
    keep.this_run = 1;
    if (replaces >= 0 && replaces < log_position_count) {
        // With 5 entries and replaces 1, the 3 behind it move down; the freed slot means no growth
        // is needed below.
        memmove(&log_positions[replaces], &log_positions[replaces + 1],
                (size_t)(log_position_count - replaces - 1) * sizeof log_positions[0]);
        log_position_count--;
    }
    if (grow_positions() != 0) {
        if (log_position_count == 0)
            return;
        log_position_count--;  // no memory: the oldest entry makes room
    }
    memmove(&log_positions[1], &log_positions[0],
            (size_t)log_position_count * sizeof log_positions[0]);
    log_positions[0] = keep;
    log_position_count++;
}

int add_log_position(const log_position *p)
{
    // Growing may move the table, so p must not point into it.
    if (grow_positions() != 0)
        return 1;
    log_positions[log_position_count] = *p;
    log_positions[log_position_count].this_run = 0;
    log_position_count++;
    return 0;
}

uint64_t text_check_more(uint64_t h, const char *p, uint64_t n)
{
    for (uint64_t i = 0; i < n; i++) {
        // Without the cast, bytes above 0x7F would sign-extend where char is signed and change the
        // stored checks.
        h ^= (unsigned char)p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

uint64_t text_check(const char *p, uint64_t n) { return text_check_more(TEXT_CHECK_START, p, n); }
