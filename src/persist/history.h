// persist/history.h -- the twelve-month history and its file.
#pragma once

#include <cstdint>

extern int hist_month[12];      // 1..12, 0 marks an empty slot; slot 0 is January
extern int hist_year[12];
extern uint32_t hist_hit[12];
extern uint32_t hist_files[12];
extern uint32_t hist_site[12];
extern double hist_xfer[12];    // kilobytes
extern int hist_fday[12];
extern int hist_lday[12];

// Set by get_history when rows of the file did not read back as
// put_history writes them: each was named on standard error, the file was
// kept aside (hist_fname.bad), and the rows that read are used.
extern int hist_damaged;

// Empties all twelve slots.
void clear_history();
// Clears all slots, then fills them from hist_fname if it exists. 0 = read,
// or no file; 1 = the file is there but cannot be read (reported): the run
// must not go on, or its months would be lost.
int get_history();
// Writes the filled slots to hist_fname (through a temporary file).
void put_history();
// Parses one line of the file into its slot; used by get_history and the
// fuzzer. 0 = stored; 1 = the line is no row as put_history writes it
// (nothing stored).
int read_history_line(const char *line);
// Days from the first to the last day of a slot, never below 1.
int hist_days(int slot);
