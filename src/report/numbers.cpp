// report/numbers.cpp -- counts, shares and sizes with the marks of the
// page's language (see numbers.h).
#include "report/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lang/lang.h"
#include "report/month_page.h"

// Copies the digits of src (an optional fraction after a '.') into out,
// with the catalogue's group separator between each three digits of the
// whole part and its decimal mark for the '.'.
static void put_marks(const char *src, number_text *out)
{
    const char *point = strchr(src, '.');
    size_t whole = point != nullptr ? (size_t)(point - src) : strlen(src);
    size_t at = 0;
    auto put = [&](const char *s) {
        for (; *s != '\0' && at + 1 < sizeof out->s; s++)
            out->s[at++] = *s;
    };
    for (size_t i = 0; i < whole; i++) {
        char digit[2] = {src[i], '\0'};
        put(digit);
        size_t left = whole - i - 1;
        if (left != 0 && left % 3 == 0)
            put(msg_num_group);
    }
    if (point != nullptr) {
        put(msg_num_point);
        put(point + 1);
    }
    out->s[at] = '\0';
}

// Appends text to t, as far as it fits.
static void append(number_text *t, const char *text)
{
    size_t at = strlen(t->s);
    for (; *text != '\0' && at + 1 < sizeof t->s; text++)
        t->s[at++] = *text;
    t->s[at] = '\0';
}

number_text count_text(unsigned long long v)
{
    char digits[32];
    snprintf(digits, sizeof digits, "%llu", v);
    number_text t;
    put_marks(digits, &t);
    return t;
}

number_text decimal_text(double v)
{
    if (!std::isfinite(v) || v < 0)
        v = 0;
    char digits[NUMBER_TEXT_SIZE];
    snprintf(digits, sizeof digits, "%.1f", v);
    number_text t;
    put_marks(digits, &t);
    return t;
}

number_text share_text(double v, double t)
{
    number_text s = decimal_text(pct(v, t));
    append(&s, "%");
    return s;
}

number_text size_text(double bytes)
{
    const char *const units[] = {msg_unit_kb, msg_unit_mb, msg_unit_gb};
    if (!std::isfinite(bytes) || bytes < 0)
        bytes = 0;
    double v = bytes / 1024;
    int u = 0;
    // 1023.95 and more would round to "1024.0": that is the next unit's 1.0.
    while (u < 2 && v >= 1023.95) {
        v /= 1024;
        u++;
    }
    number_text t = decimal_text(v);
    append(&t, " ");
    append(&t, units[u]);
    return t;
}
