// base/log_positions.cpp -- the table of log positions (see log_positions.h).
#include "base/log_positions.h"

#include <cstring>

// Keeps the entries packed from index 0, newest first, by shifting them at each update; only the
// first log_position_count are valid, so clearing just zeroes the count.
log_position log_positions[LOG_POSITIONS_MAX];
int log_position_count;

void clear_log_positions() { log_position_count = 0; }

void keep_log_position(const log_position *p, int replaces)
{
    log_position keep = *p;  // p may point into the table
    if (replaces >= 0 && replaces < log_position_count) {
        memmove(&log_positions[replaces], &log_positions[replaces + 1],
                (size_t)(log_position_count - replaces - 1) * sizeof log_positions[0]);
        log_position_count--;
    }
    // Still full only if nothing was removed above: from 64 entries, replacing index 5 moves 58
    // down and leaves 63, so the oldest stays. Without this the shift would write past the end.
    if (log_position_count == LOG_POSITIONS_MAX)
        log_position_count--;
    memmove(&log_positions[1], &log_positions[0],
            (size_t)log_position_count * sizeof log_positions[0]);
    log_positions[0] = keep;
    log_position_count++;
}

uint64_t text_check(const char *p, uint64_t n)
{
    uint64_t h = 14695981039346656037ULL;
    for (uint64_t i = 0; i < n; i++) {
        // Where char is signed, a byte above 0x7F would otherwise flip the high bits too and
        // change the stored value.
        h ^= (unsigned char)p[i];
        h *= 1099511628211ULL;
    }
    return h;
}
