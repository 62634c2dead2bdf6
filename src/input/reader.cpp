// input/reader.cpp -- the log stream, read in large blocks and cut into lines.
// Lines are handed out as pointers into the block, so the per-line cost is a
// memchr for the line feed; a line that crosses the end of the block is moved
// to the block's start before the next read.
#include "input/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "input/source.h"

enum { READ_BLOCK_SIZE = 1 << 20 };  // bytes of the log read at a time

struct log_reader {
    log_source src;  // where the bytes come from (plain or compressed)
    char *block;     // READ_BLOCK_SIZE bytes
    size_t pos;      // first byte not yet handed out
    size_t end;      // end of the bytes in the block
    int at_eof;      // the source has no more bytes
};

log_reader *open_log(const char *name)
{
    int fd = 0;
    if (name != nullptr) {
        fd = open(name, O_RDONLY);
        if (fd < 0)
            return nullptr;
    }
    log_reader *r = (log_reader *)calloc(1, sizeof *r);
    char *block = (char *)malloc(READ_BLOCK_SIZE);
    if (r == nullptr || block == nullptr || open_source(&r->src, fd, name != nullptr) != 0) {
        free(r);
        free(block);
        if (name != nullptr)
            close(fd);
        return nullptr;
    }
    r->block = block;
    return r;
}

// Moves the unread bytes to the block's start and reads more behind them.
static void refill(log_reader *r)
{
    size_t left = r->end - r->pos;
    if (left > 0 && r->pos > 0)
        memmove(r->block, r->block + r->pos, left);
    r->pos = 0;
    r->end = left;
    while (r->end < READ_BLOCK_SIZE && !r->at_eof) {
        long n = read_source(&r->src, r->block + r->end, READ_BLOCK_SIZE - r->end);
        if (n <= 0) {
            r->at_eof = 1;
            break;
        }
        r->end += (size_t)n;
        if (r->end - r->pos >= LINE_LOOKAHEAD)
            break;
    }
}

size_t read_part(log_reader *r, const char **part, size_t max)
{
    for (;;) {
        size_t avail = r->end - r->pos;
        size_t window = avail < max ? avail : max;
        char *start = r->block + r->pos;
        char *lf = (char *)memchr(start, '\n', window);
        if (lf != nullptr) {
            size_t len = (size_t)(lf - start) + 1;
            r->pos += len;
            if (len >= 2 && lf[-1] == '\r') {
                lf[-1] = '\n';  // the carriage return is not part of the line
                len--;
            }
            *part = start;
            return len;
        }
        if (avail >= max || (r->at_eof && avail > 0)) {
            r->pos += window;
            *part = start;
            return window;
        }
        if (r->at_eof)
            return 0;
        refill(r);
    }
}

size_t peek_ahead(const log_reader *r, const char **next, size_t max)
{
    size_t avail = r->end - r->pos;
    *next = r->block + r->pos;
    return avail < max ? avail : max;
}

int log_damaged(const log_reader *r) { return r->src.damaged; }

void close_log(log_reader *r)
{
    if (r == nullptr)
        return;
    close_source(&r->src);
    free(r->block);
    free(r);
}

double log_progress(const log_reader *r) { return source_progress(&r->src); }
