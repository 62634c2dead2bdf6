// base/regular_file.cpp -- named files opened for reading only when they are
// regular files (see regular_file.h).
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int open_regular(const char *name, int links, int *why)
{
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a
    // writer; the FIFO is then refused by its kind below.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == READ_NO_LINKS ? O_NOFOLLOW : 0);
    int fd = open(name, flags);
    if (fd < 0) {
        *why = errno == ENOENT ? READ_MISSING : errno == ELOOP ? READ_NOT_REGULAR : READ_FAILED;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *why = READ_FAILED;
    } else if (!S_ISREG(st.st_mode)) {
        *why = READ_NOT_REGULAR;
    } else {
        // Reads of a regular file do not wait anyway; cleared so that no
        // reader of the descriptor ever meets EAGAIN.
        int fl = fcntl(fd, F_GETFL);
        *why = fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0 ? READ_OK : READ_FAILED;
    }
    if (*why == READ_OK)
        return fd;
    close(fd);
    return -1;
}

FILE *fopen_regular(const char *name, int links, int *why)
{
    int fd = open_regular(name, links, why);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, "r");
    if (fp == nullptr) {
        *why = READ_FAILED;
        close(fd);
    }
    return fp;
}
