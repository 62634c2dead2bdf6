// base/regular_file.h -- opening a named file for reading that must be a
// regular file.
// A FIFO at the name would hold an ordinary open until something writes to
// it, and a directory or a device cannot be read as a file; so the open
// never waits, and anything but a regular file is refused before a byte of
// it is read. Every file the program reads by name goes through here but
// the logs (which may well be pipes): configuration files, the history and
// the state file, the agent rules, the location database.
#pragma once

#include <cstdio>

// Why no file was opened (*why), or READ_OK.
enum { READ_OK = 0, READ_MISSING = 1, READ_NOT_REGULAR = 2, READ_FAILED = 3 };
// A symbolic link at the name is followed (READ_LINKS) or refused as no
// regular file (READ_NO_LINKS, for the files in the output directory that
// others may write to).
enum { READ_LINKS = 0, READ_NO_LINKS = 1 };

// A descriptor open for reading (blocking again, closed on exec), or -1 with
// *why set.
int open_regular(const char *name, int links, int *why);
// The same as a stream opened for reading; null with *why set.
FILE *fopen_regular(const char *name, int links, int *why);
