// base/log_positions.h -- where each log read by an incremental run stopped.
// The log reader consults the table when a log's turn comes and updates it
// when the log ends; the state file carries it from run to run (its [logs]
// section). A log is known by its content, not its name, because a rotation
// renames files: by a check of its first bytes, the same whether the log is
// read plain or compressed. A log that matches an entry, and whose line
// before the saved position still has the saved check, continues there.
#pragma once

#include <cstdint>

enum {
    LOG_HEAD_MAX = 4096,      // the first bytes of a log that tell it from others
    LOG_POSITIONS_KEPT = 64,  // entries kept of logs this run did not read: the newest
    LOG_NAME_SIZE = 256,
};

struct log_position {
    uint64_t fingerprint;     // text_check of the log's first fp_len bytes
    uint32_t fp_len;          // 1..LOG_HEAD_MAX, never beyond bytes
    uint64_t bytes;           // bytes of the log already counted, decoded
    uint64_t lines;           // lines of the log already counted (0: bytes end inside the first)
    uint64_t check;           // text_check of the last line counted, as the reader hands it out
    uint32_t check_len;       // that line's length in the log (a carriage return included)
    char name[LOG_NAME_SIZE]; // the log's name when it was read; for people only
    int this_run;             // read by this run (not stored)
};

// Newest first. Every log this run read keeps its entry, however many there
// are; of the others, the state file keeps the LOG_POSITIONS_KEPT newest
// (no entry goes during the run, so none is lost before its log is read).
extern log_position *log_positions;
extern int log_position_count;

void clear_log_positions();
// Puts p first, as a log of this run. The entry at index replaces (or -1 for
// none) goes.
void keep_log_position(const log_position *p, int replaces);
// Appends p, as the oldest entry (the state file's reader). 0 = kept, 1 = no
// memory for it.
int add_log_position(const log_position *p);

// A 64-bit check of n bytes (FNV-1a): the same on every machine and in every
// build, since its values are stored in the state file. text_check_more
// goes on from the check h of the bytes before (TEXT_CHECK_START for none).
uint64_t text_check(const char *p, uint64_t n);
uint64_t text_check_more(uint64_t h, const char *p, uint64_t n);
inline constexpr uint64_t TEXT_CHECK_START = 14695981039346656037ULL;
