// geo/sniff.cpp -- which kind of location database a file is, by content.
//
// A libloc database starts with its magic "LOCDBXX" and a version byte. A
// MaxMind DB ends with its metadata, which starts with the marker
// "\xAB\xCD\xEF" "MaxMind.com" and is at most 128 KiB long, so the marker is
// looked for in the file's last 128 KiB (the reader itself looks there too).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/regular_file.h"
#include "geo/geo_readers.h"

enum { MMDB_TAIL_SIZE = 128 * 1024 };

static const char loc_magic[] = "LOCDBXX";
static const char mmdb_marker[] = "\xAB\xCD\xEF" "MaxMind.com";

// Reads exactly len bytes at off; 0 on success.
static int read_at(int fd, char *buf, size_t len, off_t off)
{
    size_t got = 0;
    while (got < len) {
        ssize_t n = pread(fd, buf + got, len - got, off + (off_t)got);
        if (n <= 0)
            return 1;
        got += (size_t)n;
    }
    return 0;
}

static int has_mmdb_marker(int fd, off_t size)
{
    size_t tail = size < MMDB_TAIL_SIZE ? (size_t)size : (size_t)MMDB_TAIL_SIZE;
    char *buf = (char *)malloc(tail);
    if (buf == nullptr)
        return 0;
    int found = read_at(fd, buf, tail, size - (off_t)tail) == 0 &&
                memmem(buf, tail, mmdb_marker, sizeof mmdb_marker - 1) != nullptr;
    free(buf);
    return found;
}

geo_format sniff_geo_format(const char *fname)
{
    // A FIFO named by mistake is refused without waiting for a writer.
    int why;
    int fd = open_regular(fname, READ_LINKS, &why);
    if (fd < 0)
        return GEO_FMT_UNREADABLE;
    struct stat st;
    geo_format fmt = GEO_FMT_UNKNOWN;
    char head[sizeof loc_magic] = {};  // the magic's 7 letters and the version byte
    if (fstat(fd, &st) != 0)
        fmt = GEO_FMT_UNREADABLE;
    else if ((size_t)st.st_size >= sizeof head && read_at(fd, head, sizeof head, 0) == 0 &&
             memcmp(head, loc_magic, sizeof loc_magic - 1) == 0)
        fmt = GEO_FMT_LIBLOC;
    else if (st.st_size > 0 && has_mmdb_marker(fd, st.st_size))
        fmt = GEO_FMT_MMDB;
    close(fd);
    return fmt;
}
