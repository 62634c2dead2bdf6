// persist/state.h -- the incremental state file.
#pragma once

// Writes the month's whole tally state to state_fname (through a temporary file).
void save_state();
// Reads state_fname if it exists; sets cur_tstamp and check_dup.
void restore_state();
