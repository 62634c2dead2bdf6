// input/source.cpp -- the bytes of the log (plain streams for now).
#include "input/source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int open_source(log_source *s, int fd, int owns_fd)
{
    s->fd = fd;
    s->owns_fd = owns_fd;
    s->kind = SOURCE_PLAIN;
    s->damaged = 0;
    s->consumed = 0;
    s->codec = nullptr;
    s->raw = nullptr;
    s->raw_pos = s->raw_end = 0;
    struct stat st;
    s->size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
    return 0;
}

static long read_fd(log_source *s, char *buf, size_t cap)
{
    for (;;) {
        ssize_t n = read(s->fd, buf, cap);
        if (n >= 0) {
            s->consumed += (uint64_t)n;
            return (long)n;
        }
        if (errno != EINTR) {
            s->damaged = 1;
            return 0;
        }
    }
}

long read_source(log_source *s, char *buf, size_t cap) { return read_fd(s, buf, cap); }

void close_source(log_source *s)
{
    if (s->owns_fd)
        close(s->fd);
}

double source_progress(const log_source *s)
{
    return s->size == 0 ? -1.0 : (double)s->consumed / (double)s->size;
}
