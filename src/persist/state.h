// persist/state.h -- the incremental state file.
// The month's whole tally state, written at the end of an incremental run and
// read back at the start of the next one, which then skips the records that
// were counted already (check_dup, cur_tstamp).
#pragma once

// Response rows on lines of their own: rows 0..36; row 37 rides on row 36's line.
enum { STATE_RESP_LINES = 37 };

// Set by restore_state when the file is there but could not be read (a
// link, a FIFO, no permission): save_state then leaves it alone.
extern int state_left_alone;

// Writes the month's whole tally state to state_fname (through a temporary file).
void save_state();
// Reads state_fname if it exists; sets cur_tstamp and check_dup. A file whose
// first line is no valid date and time is rejected whole.
void restore_state();
