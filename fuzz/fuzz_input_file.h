// fuzz/fuzz_input_file.h -- hands fuzz input to readers that open a file by name.
// Each input goes to a file in a fresh temporary directory, which is removed
// again after the reader ran, so no run leaves anything behind.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct fuzz_file {
    char dir[32];
    std::string path;
};

// Writes data to dir/name. 0 = written, 1 = the file could not be made.
inline int fuzz_file_write(fuzz_file *f, const char *name, const uint8_t *data, size_t size)
{
    snprintf(f->dir, sizeof f->dir, "%s", "/tmp/statmill-fuzz-XXXXXX");
    if (mkdtemp(f->dir) == nullptr)
        return 1;
    f->path = std::string(f->dir) + "/" + name;
    FILE *fp = fopen(f->path.c_str(), "wb");
    if (fp == nullptr)
        return 1;
    size_t n = fwrite(data, 1, size, fp);
    return fclose(fp) != 0 || n != size;
}

inline void fuzz_file_remove(fuzz_file *f)
{
    remove(f->path.c_str());
    rmdir(f->dir);
}
