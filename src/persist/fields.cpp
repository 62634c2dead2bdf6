// persist/fields.cpp -- bounded lines and checked numbers (see fields.h).
#include "persist/fields.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// getc_unlocked: the file belongs to one function of one thread, and a line
// may hold any byte, a NUL included, so fgets could not tell where it ended.
// A NUL is told as a cut: the text before it would read as the whole line.
int read_line_ended(FILE *fp, char *buf, size_t cap, int *cut, int *ended)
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
    *ended = c == '\n';
    return c == EOF && n == 0 && *cut == 0 ? 1 : 0;
}

int read_line(FILE *fp, char *buf, size_t cap, int *cut)
{
    int ended;
    return read_line_ended(fp, buf, cap, cut, &ended);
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

// The number of digits at p when a blank follows them, else 0.
static size_t digits_to_blank(const char *p)
{
    size_t n = strspn(p, "0123456789");
    return p[n] == ' ' ? n : 0;
}

int scan_count_field(const char **p, long long lo, long long hi, long long *out)
{
    const char *s = *p;
    if (digits_to_blank(s) == 0 || scan_wide(&s, out) != SCAN_OK || *out < lo || *out > hi)
        return 1;
    *p = s + 1;
    return 0;
}

int scan_amount_field(const char **p, double *out)
{
    const char *s = *p;
    if (digits_to_blank(s) == 0 || scan_real(&s, out) != SCAN_OK)
        return 1;
    *p = s + 1;
    return 0;
}
