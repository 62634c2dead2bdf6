// persist/safe_file.cpp -- replace a file whole or not at all (see safe_file.h).
#include "persist/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/say.h"
#include "base/text.h"
#include "lang/lang.h"

std::atomic<unsigned> safe_failures;

static const char tmp_mark[] = ".statmill-tmp-";
enum { TMP_TRIES = 100 };

static std::atomic<unsigned> tmp_serial;  // makes each temporary name of this process new

// 1 when name is there and is no regular file (a link counts as none).
static int taken_by_other(const char *name)
{
    struct stat st;
    return lstat(name, &st) == 0 && !S_ISREG(st.st_mode);
}

FILE *safe_open(safe_file *sf, const char *name)
{
    sf->fp = nullptr;
    sf->tmp_name[0] = '\0';
    if (str_copy(sf->name, name) >= sizeof sf->name) {
        safe_failures++;
        return nullptr;
    }
    if (taken_by_other(name)) {
        say_warning("%s %s\n", say_text(msg_not_reg), name);
        safe_failures++;
        return nullptr;
    }
    // A name that is taken (a planted file or link, a file of a killed run
    // with the same pid) is passed over: O_EXCL never opens what is there.
    int fd = -1;
    for (int i = 0; i < TMP_TRIES && fd < 0; i++) {
        int n = snprintf(sf->tmp_name, sizeof sf->tmp_name, "%s%s%ld-%u", name, tmp_mark,
                         (long)getpid(), tmp_serial.fetch_add(1));
        if (n < 0 || (size_t)n >= sizeof sf->tmp_name)
            break;
        fd = open(sf->tmp_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd >= 0)
        sf->fp = fdopen(fd, "wb");
    if (sf->fp == nullptr) {
        if (fd >= 0) {
            close(fd);
            unlink(sf->tmp_name);
        }
        sf->tmp_name[0] = '\0';
        safe_failures++;
    }
    return sf->fp;
}

FILE *safe_open_unless(safe_file *sf, const char *name, int left_alone)
{
    if (!left_alone)
        return safe_open(sf, name);
    sf->fp = nullptr;
    sf->tmp_name[0] = '\0';
    safe_failures++;
    return nullptr;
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
        unlink(sf->tmp_name);
        safe_failures++;
        return 1;
    }
    return 0;
}

void safe_abort(safe_file *sf)
{
    if (sf->fp != nullptr)
        fclose(sf->fp);
    sf->fp = nullptr;
    if (sf->tmp_name[0] != '\0')
        unlink(sf->tmp_name);
}

FILE *safe_read_open(const char *name, int *why)
{
    FILE *fp = fopen_regular(name, READ_NO_LINKS, why);
    if (*why == READ_NOT_REGULAR)
        say_error("%s %s\n", say_text(msg_not_reg), name);
    else if (*why == READ_FAILED)
        say_error("%s %s\n", say_text(msg_no_open), name);
    return fp;
}

int keep_aside(const char *name, char *kept, size_t cap)
{
    for (int i = 0; i < 100; i++) {
        int n = i == 0 ? snprintf(kept, cap, "%s.bad", name)
                       : snprintf(kept, cap, "%s.bad.%d", name, i);
        if (n < 0 || (size_t)n >= cap)
            return 1;
        if (link(name, kept) == 0)
            return 0;
        if (errno != EEXIST)
            return 1;
    }
    return 1;
}

// 1 for a name that ends in the temporary mark, digits, "-", digits.
static int is_temp_name(const char *name)
{
    const char *last = nullptr;
    for (const char *m = strstr(name, tmp_mark); m != nullptr; m = strstr(m + 1, tmp_mark))
        last = m;
    if (last == nullptr || last == name)
        return 0;
    const char *p = last + sizeof tmp_mark - 1;
    size_t pid_digits = strspn(p, "0123456789");
    if (pid_digits == 0 || p[pid_digits] != '-')
        return 0;
    p += pid_digits + 1;
    size_t serial_digits = strspn(p, "0123456789");
    return serial_digits > 0 && p[serial_digits] == '\0';
}

void remove_stale_temps()
{
    DIR *d = opendir(".");
    if (d == nullptr)
        return;
    for (struct dirent *e; (e = readdir(d)) != nullptr;) {
        struct stat st;
        if (!is_temp_name(e->d_name) || lstat(e->d_name, &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (unlink(e->d_name) == 0)
            say_progress("%s %s\n", say_text(msg_tmp_gone), e->d_name);
    }
    closedir(d);
}
