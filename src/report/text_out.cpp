// report/text_out.cpp -- names from the log in well-formed UTF-8 for the
// modern pages and the JSON files (see text_out.h).
#include "report/text_out.h"

static const char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// 1 for a continuation byte, 10xxxxxx.
static int is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t utf8_char_len(const unsigned char *s, size_t len, size_t *bad)
{
    unsigned char c = s[0];
    *bad = 1;
    if (c < 0x80)
        return 1;
    // The lead byte gives the length and the range the second byte must be
    // in, which rules out overlong forms, surrogates and code points above
    // U+10FFFF (RFC 3629, table 3-7 of the Unicode standard).
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;  // 80..C1, F5..FF never start a character
    }
    for (size_t i = 1; i < n; i++) {
        if (i >= len)
            return 0;
        unsigned char b = s[i];
        if (i == 1 ? (b < lo || b > hi) : !is_cont(b))
            return 0;
        *bad = i + 1 < n ? i + 1 : n;  // the part so far, if the next byte fails
    }
    return n;
}

// Writes s, each well-formed character through put_char (which returns 1
// when it wrote the character itself), the rest as U+FFFD.
template <typename Put> static void write_clean(FILE *fp, const char *s, Put put_char)
{
    const unsigned char *p = (const unsigned char *)s;
    size_t left = 0;
    while (p[left] != '\0')
        left++;
    while (left > 0) {
        size_t bad;
        size_t n = utf8_char_len(p, left, &bad);
        if (n == 0) {
            fputs(replacement, fp);
            p += bad;
            left -= bad;
            continue;
        }
        if (n > 1 || !put_char(*p))
            fwrite(p, 1, n, fp);
        p += n;
        left -= n;
    }
}

void write_html_text(FILE *fp, const char *s)
{
    write_clean(fp, s, [fp](unsigned char c) {
        switch (c) {
        case '&': fputs("&amp;", fp); return 1;
        case '<': fputs("&lt;", fp); return 1;
        case '>': fputs("&gt;", fp); return 1;
        case '"': fputs("&quot;", fp); return 1;
        case '\'': fputs("&#39;", fp); return 1;
        case '\t': case '\n': case '\r': return 0;
        default:
            if (c < 0x20 || c == 0x7F) {
                fputs(replacement, fp);
                return 1;
            }
            return 0;
        }
    });
}

void write_json_string(FILE *fp, const char *s)
{
    putc('"', fp);
    write_clean(fp, s, [fp](unsigned char c) {
        switch (c) {
        case '"': fputs("\\\"", fp); return 1;
        case '\\': fputs("\\\\", fp); return 1;
        case '\n': fputs("\\n", fp); return 1;
        case '\r': fputs("\\r", fp); return 1;
        case '\t': fputs("\\t", fp); return 1;
        default:
            if (c < 0x20) {
                fprintf(fp, "\\u%04x", c);
                return 1;
            }
            return 0;
        }
    });
    putc('"', fp);
}
