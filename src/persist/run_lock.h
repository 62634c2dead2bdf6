// persist/run_lock.h -- one run per output directory at a time.
// An exclusive flock on a lock file in the output directory, held for the
// whole run, keeps overlapping runs (a cron job that takes longer than its
// interval, a run by hand beside the daily one) from interleaving their
// pages, history and state. The lock file is opened without following a
// link and is never removed: removing it would let a third run lock a new
// file while the second still holds the old one.
#pragma once

enum { LOCK_HELD = 0, LOCK_BUSY = 1, LOCK_FAILED = 2 };

// Takes the lock of the current directory through the file name (made when
// missing, mode 0666 less the umask). LOCK_BUSY: another process holds it.
// LOCK_FAILED: the file cannot be made or opened, or is no regular file
// (reported here). The lock lasts until release_run_lock or the process ends.
int take_run_lock(const char *name);
void release_run_lock();
