// persist/safe_file.h -- files replaced whole or not at all.
// Output goes to a temporary file in the same directory, which replaces the
// real one only when every write and the close succeeded; on failure the
// temporary file is removed and the previous file stays as it was.
#pragma once

#include <cstdio>

struct safe_file {
    FILE *fp;
    char name[512];      // the file to replace
    char tmp_name[544];  // the temporary file beside it
};

// Opens the temporary file for sf->name. Returns sf->fp, or null on failure.
FILE *safe_open(safe_file *sf, const char *name);
// Flushes, checks, closes and renames. 0 = the file is in place, 1 = failed.
int safe_commit(safe_file *sf);
// Closes and removes the temporary file.
void safe_abort(safe_file *sf);
