// persist/safe_file.cpp -- replace a file whole or not at all (see safe_file.h).
#include "persist/safe_file.h"

#include <cstdio>
#include <unistd.h>

#include "base/text.h"

FILE *safe_open(safe_file *sf, const char *name)
{
    sf->fp = nullptr;
    if (str_copy(sf->name, name) >= sizeof sf->name)
        return nullptr;
    int n = snprintf(sf->tmp_name, sizeof sf->tmp_name, "%s.tmp%ld", name, (long)getpid());
    if (n < 0 || (size_t)n >= sizeof sf->tmp_name)
        return nullptr;
    sf->fp = fopen(sf->tmp_name, "wb");
    return sf->fp;
}

int safe_commit(safe_file *sf)
{
    if (sf->fp == nullptr)
        return 1;
    // On disk before the rename, so a crash right after it cannot leave an
    // empty file where the previous one was.
    int bad = fflush(sf->fp) != 0 || ferror(sf->fp) || fsync(fileno(sf->fp)) != 0;
    if (fclose(sf->fp) != 0)
        bad = 1;
    sf->fp = nullptr;
    if (bad || rename(sf->tmp_name, sf->name) != 0) {
        remove(sf->tmp_name);
        return 1;
    }
    return 0;
}

void safe_abort(safe_file *sf)
{
    if (sf->fp != nullptr)
        fclose(sf->fp);
    sf->fp = nullptr;
    remove(sf->tmp_name);
}
