// persist/state.h -- the incremental state file.
// The month's whole tally state, written at the end of an incremental run and
// read back at the start of the next one: the current time, the counters,
// the five tally tables, then the sections of state_sections.h, among them
// [logs], where each log read stopped, so that the next run goes on from
// there, and last [end], which tells the file whole. A file without
// sections makes the next run skip the records up to the saved time
// instead (check_dup, cur_tstamp).
#pragma once

// Response rows on lines of their own: rows 0..36; row 37 rides on row 36's
// line, line 95, which also tells the file's format by its third number.
enum { STATE_RESP_LINES = 37 };

// The formats of the file, as line 95 tells them:
// STATE_PLAIN    row 36 alone: the file's lines as the state file has always
//                had them, without row 37 (code 505, which then starts at
//                0) and without sections; a name longer than its node
//                holds is cut to it.
// STATE_ROW_37   rows 36 and 37: an earlier version of this program, with
//                the sections or without them.
// STATE_CHECKED  rows 36 and 37 and the number 2: what save_state writes.
//                The file ends with the section [end], whose one line holds
//                the number of bytes before its header and their check
//                (text_check, 16 hexadecimal digits), so that a file cut
//                anywhere, at a line or inside one, is told as damaged.
enum { STATE_PLAIN = 0, STATE_ROW_37 = 1, STATE_CHECKED = 2 };

// Set by restore_state when the file is there but could not be read (a
// link, a FIFO, no permission, a failed read) or is damaged and could not
// be moved aside: save_state then leaves it alone.
extern int state_left_alone;
// Set by restore_state when the file was damaged: nothing of it was used,
// it was moved aside (state_fname.bad), and the month starts afresh.
extern int state_refused;

// Writes the month's whole tally state to state_fname (through a temporary file).
void save_state();
// Reads state_fname if it exists: all of it, or nothing when any line does
// not read back as written (reported, the file moved aside). Sets cur_tstamp
// and check_dup. 0 = restored, or no file, or refused; 1 = the file is there
// but cannot be read (reported; nothing restored): the run must not go on,
// or the month it holds would be counted afresh.
int restore_state();
