// persist/run_lock.cpp -- the output directory's lock (see run_lock.h).
#include "persist/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/say.h"
#include "lang/lang.h"

static int lock_fd = -1;

int take_run_lock(const char *name)
{
    release_run_lock();
    // O_NONBLOCK: a FIFO planted at the name must not stop the run.
    int fd = open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // A read-only directory may hold the lock file already; flock needs no write.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EISDIR))
        fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int not_regular = fd < 0 && errno == ELOOP;
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        not_regular = 1;
        close(fd);
        fd = -1;
    }
    if (not_regular)
        say_error("%s %s\n", say_text(msg_not_reg), name);
    if (fd < 0)
        return LOCK_FAILED;
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        int busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? LOCK_BUSY : LOCK_FAILED;
    }
    lock_fd = fd;
    return LOCK_HELD;
}

void release_run_lock()
{
    if (lock_fd >= 0)
        close(lock_fd);
    lock_fd = -1;
}
