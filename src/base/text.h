// base/text.h -- bounded copies into fixed character fields, numbers read
// from text that need not be terminated, and words of text read unaligned.
// Every copy into a fixed field in the program goes through these, so a text
// from outside (log, configuration, state files) can never overrun a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies at most cap-1 bytes of src and always terminates. Returns strlen(src),
// so a result >= cap means the text was cut; the caller decides whether to warn.
inline size_t str_copy(char *dst, size_t cap, const char *src)
{
    size_t len = strlen(src);
    if (cap != 0) {
        size_t n = len < cap ? len : cap - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return len;
}

// The same for a span that need not be terminated (a field in the line buffer).
// Returns len, so a result >= cap means the span was cut.
inline size_t str_copy_span(char *dst, size_t cap, const char *src, size_t len)
{
    if (cap != 0) {
        size_t n = len < cap ? len : cap - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return len;
}

template <size_t N> inline size_t str_copy(char (&dst)[N], const char *src)
{
    return str_copy(dst, N, src);
}

// The number at the start of p[0..end), read as atoi reads it (leading white
// space, an optional sign, digits; 0 when there are none), but bounded by
// end and held within -2147483647..2147483647 instead of overflowing.
inline int atoi_span(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        p++;
    int neg = 0;
    if (p < end && (*p == '-' || *p == '+'))
        neg = *p++ == '-';
    long long v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++)
        if (v < 10000000000LL)
            v = v * 10 + (*p - '0');
    if (neg)
        v = -v;
    if (v > 2147483647LL)
        return 2147483647;
    if (v < -2147483647LL)
        return -2147483647;
    return (int)v;
}

// The eight (four) bytes at p as one number, whatever p's alignment: for
// code that reads text a word at a time.
inline uint64_t load_u64(const void *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

inline uint32_t load_u32(const void *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
