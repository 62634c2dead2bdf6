// driver/reset.h -- the start state of a run, written once.
#pragma once

// Everything a run changes besides the settings, back to where a run
// starts: the month counters and the working counters of the hour and the
// day, the current time and the duplicate check, the five tally tables and
// those of the URLs not found, browsers, systems and robots, the agents
// already named, the twelve history slots, the logs' positions, the state
// file's flags, the count of files that could not be written, and
// the top-table arrays (forgotten, not freed: a run allocates them once,
// and tests put their own in). run() calls it after reset_settings() and
// reset_lists(); so does every test that runs the program's code again.
void reset_run();
