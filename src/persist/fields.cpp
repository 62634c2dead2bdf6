// persist/fields.cpp -- bounded lines and checked numbers (see fields.h).
#include "persist/fields.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

// getc_unlocked: the file belongs to one function of one thread, and a line
// may hold any byte, a NUL included, so fgets could not tell where it ended.
// A NUL is told as a cut: the text before it would read as the whole line.
int read_line(FILE *fp, char *buf, size_t cap, int *cut)
{
    size_t n = 0;
    int c = EOF;
    *cut = 0;
    while ((c = getc_unlocked(fp)) != EOF && c != '\n') {
        if (n + 1 < cap)
            buf[n++] = (char)c;
        else
            *cut = 1;
        if (c == '\0')
            *cut = 1;
    }
    if (cap != 0)
        buf[n] = '\0';
    return c == EOF && n == 0 && *cut == 0 ? 1 : 0;
}

int scan_wide(const char **p, long long *out)
{
    char *end;
    errno = 0;
    long long v = strtoll(*p, &end, 10);
    if (end == *p)
        return SCAN_NONE;
    if (errno == ERANGE)
        return SCAN_RANGE;
    *out = v;
    *p = end;
    return SCAN_OK;
}

int scan_real(const char **p, double *out)
{
    char *end;
    errno = 0;
    double v = strtod(*p, &end);
    if (end == *p)
        return SCAN_NONE;
    if (errno == ERANGE || !std::isfinite(v))
        return SCAN_RANGE;
    *out = v;
    *p = end;
    return SCAN_OK;
}

int at_line_end(const char *p)
{
    while (isspace((unsigned char)*p))
        p++;
    return *p == '\0';
}
