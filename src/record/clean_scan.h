// record/clean_scan.h -- what the cleanups of the URL, the referrer and the
// agent share (internal to record/): the search for the first of a few
// characters, the decoding of escapes, and the masks of a field's first 64
// bytes that the short ways of the URL and the referrer are built on.
//
// Every stage looks at a field where the parser left it, before any byte
// of it is moved, and then moves the part that stays once: a wide load over
// bytes just written by a move would wait for those writes to land.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/simd.h"

#ifdef STATMILL_SSE2
#include <emmintrin.h>
#endif

#include "input/logrec.h"

#ifdef STATMILL_SSE2
// Bits of the sixteen bytes at s that are one of c1..c4.
static inline unsigned any_of(const char *s, char c1, char c2, char c3, char c4)
{
    __m128i v = _mm_loadu_si128((const __m128i *)s);
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(c1)),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8(c2))),
                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(c3)),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8(c4))));
    return (unsigned)_mm_movemask_epi8(m);
}
#endif

// The index of the first of c1..c4 in s[from..len), or len when there is
// none. s[0..avail) is readable (the field's storage), so sixteen bytes are
// looked at a time while they lie in it.
static inline size_t first_of(const char *s, size_t from, size_t len, size_t avail,
                       char c1, char c2, char c3, char c4)
{
    size_t i = from;
#ifdef STATMILL_SSE2
    for (; i < len && i + 16 <= avail; i += 16) {
        unsigned m = any_of(s + i, c1, c2, c3, c4);
        if (m != 0) {
            size_t at = i + (size_t)__builtin_ctz(m);
            return at < len ? at : len;
        }
    }
#else
    (void)avail;
#endif
    for (; i < len; i++)
        if (s[i] == c1 || s[i] == c2 || s[i] == c3 || s[i] == c4)
            return i;
    return len;
}

// Decodes the escapes of in[0..end) into text from text + at on (the text
// only shrinks, so out never passes in), stopping before a cut1 or cut2 that
// would not be the text's first character, and after keep characters.
// Terminates the text and returns its length.
static inline size_t decode_span(char *text, size_t at, const char *in, const char *end,
                          char cut1, char cut2, size_t keep)
{
    char *out = text + at;
    while (in < end && (size_t)(out - text) < keep) {
        char c = *in;
        if (c == '%' && end - in > 1 && in[1] >= '2' && in[1] <= '7') {
            int v = (in[1] - '0') * 16;
            if (end - in > 2) {
                v += from_hex(in[2]);
                in += 3;
            } else {
                in = end;  // the text ends after the first digit
            }
            c = (char)(v < 32 || v > 126 ? '_' : v);
        } else {
            in++;
        }
        if ((c == cut1 || c == cut2) && out != text)
            break;
        *out++ = c;
    }
    *out = '\0';
    return (size_t)(out - text);
}

// What the short ways below return for a field they leave to the general one.
static constexpr size_t NOT_SHORT = (size_t)-1;

#ifdef STATMILL_SSE2
// The first 64 bytes of a field, sixteen at a time. Most requests and
// referrers fit in them, and then every character of interest is found from
// one load of each, by masks, with few branches for the processor to guess.
struct bytes64 {
    __m128i v[4];
};

static inline bytes64 load64(const char *s)
{
    bytes64 b;
    for (int i = 0; i < 4; i++)
        b.v[i] = _mm_loadu_si128((const __m128i *)(s + 16 * i));
    return b;
}

static inline void store64(char *d, const bytes64 &b)
{
    for (int i = 0; i < 4; i++)
        _mm_storeu_si128((__m128i *)(d + 16 * i), b.v[i]);
}

// Bit i set when byte i of b is c.
static inline uint64_t bits64(const bytes64 &b, char c)
{
    const __m128i cv = _mm_set1_epi8(c);
    uint64_t m = 0;
    for (int i = 0; i < 4; i++)
        m |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(b.v[i], cv)) << (16 * i);
    return m;
}

// Bit i set when byte i of b is one of c1..c4.
static inline uint64_t any64(const bytes64 &b, char c1, char c2, char c3, char c4)
{
    const __m128i v1 = _mm_set1_epi8(c1), v2 = _mm_set1_epi8(c2), v3 = _mm_set1_epi8(c3),
                  v4 = _mm_set1_epi8(c4);
    uint64_t m = 0;
    for (int i = 0; i < 4; i++) {
        __m128i e = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b.v[i], v1), _mm_cmpeq_epi8(b.v[i], v2)),
                                 _mm_or_si128(_mm_cmpeq_epi8(b.v[i], v3), _mm_cmpeq_epi8(b.v[i], v4)));
        m |= (uint64_t)(unsigned)_mm_movemask_epi8(e) << (16 * i);
    }
    return m;
}

static inline size_t low_bit(uint64_t m) { return (size_t)__builtin_ctzll(m); }

// The bits from i on (i < 64).
static inline uint64_t from_bit(size_t i) { return ~(uint64_t)0 << i; }
#endif
