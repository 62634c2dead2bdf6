// persist/safe_file.h -- files replaced whole or not at all, and never through a link.
// Output goes to a temporary file in the same directory, which replaces the
// real one only when every write and the close succeeded; on failure the
// temporary file is removed and the previous file stays as it was.
//
// The output directory is often writable by other users (the web server's),
// so nothing here follows a link someone planted: a temporary file is made
// with O_CREAT|O_EXCL|O_NOFOLLOW under a name no other file has, the rename
// replaces a link at the final name instead of writing through it, and a
// final name that is not a regular file (a link, a FIFO, a directory) is
// refused with a message. Temporary files are named
// "<name>.statmill-tmp-<pid>-<n>"; one left by a killed run is removed by
// the next run (remove_stale_temps, called under the output directory's lock).
#pragma once

#include <atomic>
#include <cstdio>

#include "base/regular_file.h"

struct safe_file {
    FILE *fp;
    char name[512];      // the file to replace
    char tmp_name[576];  // the temporary file beside it
};

// Opens a new temporary file for sf->name (mode 0666 less the umask).
// Returns sf->fp, or null on failure: the final name is no regular file
// (reported here), the name is too long, or the directory takes no file.
FILE *safe_open(safe_file *sf, const char *name);
// safe_open, unless left_alone: the file's reader found it there but could
// not use it, and replacing it would lose what it holds. Such a file is
// not opened and counts among safe_failures, as one that failed to open.
FILE *safe_open_unless(safe_file *sf, const char *name, int left_alone);
// Flushes, checks, closes and renames. 0 = the file is in place, 1 = failed.
int safe_commit(safe_file *sf);
// Closes and removes the temporary file.
void safe_abort(safe_file *sf);

// Files this run could not write: every failed safe_open or safe_commit
// counts, and so does a file its writer refused to replace. The run's exit
// code tells a scheduler about them. (Atomic: a month's graphs may be
// written by several threads at once.)
extern std::atomic<unsigned> safe_failures;

// Opens one of the program's own files (history, state) for reading, without
// following a link and without waiting on a FIFO (base/regular_file.h). A
// name that is there but cannot be read, or is no regular file, is reported
// here, even with -Q (the run cannot go on without it). Null with *why
// (READ_MISSING ...) set when there is no file to read.
FILE *safe_read_open(const char *name, int *why);

// Keeps a damaged file of ours aside: links name to the first free name of
// name.bad, name.bad.1 ... name.bad.99 (one that is taken is never
// replaced), which goes to kept (cap bytes). The file stays at name as
// well. 0 = kept, 1 = no name was free or the link failed.
int keep_aside(const char *name, char *kept, size_t cap);

// Removes the temporary files of killed runs from the current directory.
void remove_stale_temps();
