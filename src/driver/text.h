// driver/text.h -- bounded copies into fixed character fields.
// Every copy into a fixed field in the program goes through these, so a text
// from outside (log, configuration, state files) can never overrun a buffer.
#pragma once

#include <cstddef>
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
