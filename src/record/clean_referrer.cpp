// record/clean_referrer.cpp -- the referrer loses its quotes and its query,
// has its escapes decoded and its scheme and host name in lower case, and
// keeps at most 255 characters. The short way (what stays lies in the first
// 64 bytes and holds no escape, by masks) stands beside the general way.
#include <cstdint>
#include <cstring>

#include "record/clean_scan.h"
#include "record/cleanup.h"

enum { REFER_KEEP = 255 };

#ifdef STATMILL_SSE2
// The referrer, when what stays of it lies in its first 64 bytes (quote
// included) and holds no escape. Returns NOT_SHORT for any other, untouched.
static size_t clean_referrer64(char *ref, size_t len)
{
    const char *src = ref;
    size_t n = len;
    if (ref[0] == '"') {
        if (len < 2)
            return NOT_SHORT;
        src = ref + 1;
        n = len - 2;
    }
    if (n >= 64 || (n > 1 && src[0] == '%'))
        return NOT_SHORT;
    if (n <= 1) {  // mostly the referrer "-"
        ref[0] = n == 0 ? '\0' : src[0] == 'H' ? 'h' : src[0];
        ref[n] = '\0';
        return n;
    }
    bytes64 b = load64(src);
    const uint64_t valid = ~from_bit(n), end_bit = (uint64_t)1 << n;
    // A "?" or "+" first stays; an escape first went the general way.
    const size_t k = low_bit((any64(b, '%', '?', '+', '+') & valid & ~(uint64_t)1) | end_bit);
    if (src[k] == '%' && k < n)  // src[k] is rarely "%": a branch easy to guess
        return NOT_SHORT;
    // Scheme, and host after "//", in lower case: one prefix [0, low), looked
    // for in the first 32 bytes (bit 32 stands for "further"), or the general way.
    const uint64_t k_bit = (uint64_t)1 << k, far_bit = (uint64_t)1 << 32;
    const uint64_t slash =
        (((uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(b.v[1], _mm_set1_epi8('/'))) << 16) |
         (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(b.v[0], _mm_set1_epi8('/')))) &
        ~from_bit(k);
    size_t low = 0;
    if ((src[0] | 0x20) == 'h') {
        low = low_bit(slash | k_bit | far_bit);
        if (low >= 31 && k > 32)
            return NOT_SHORT;  // the second slash may lie further
        if (low + 1 < k && (slash >> (low + 1)) & 1)
            low = low_bit((slash & from_bit(low + 2)) | k_bit | far_bit);
        if (low == 32 && k > 32)
            return NOT_SHORT;
    }
    const __m128i before_a = _mm_set1_epi8('A' - 1), after_z = _mm_set1_epi8('Z' + 1),
                  case_bit = _mm_set1_epi8(0x20), lim = _mm_set1_epi8((char)low);
    __m128i idx = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < 2; i++) {
        __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(b.v[i], before_a),
                                      _mm_cmplt_epi8(b.v[i], after_z));
        __m128i in = _mm_and_si128(upper, _mm_cmpgt_epi8(lim, idx));
        b.v[i] = _mm_or_si128(b.v[i], _mm_and_si128(in, case_bit));
        idx = _mm_add_epi8(idx, _mm_set1_epi8(16));
    }
    store64(ref, b);  // ref <= src: all 64 were loaded before
    ref[k] = '\0';
    return k;
}
#endif

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 'a' - 'A') : c; }

// Where the referrer s[0..n) stops being lowered: a referrer that begins
// with "h" or "H" has its scheme, and after "//" its host name, in lower
// case. The slashes between them have no case, so this is one prefix.
static size_t lower_end(const char *s, size_t n, size_t avail)
{
    if (n == 0 || (s[0] != 'h' && s[0] != 'H'))
        return 0;
    size_t a = first_of(s, 0, n, avail, '/', '/', '/', '/');
    if (a + 1 < n && s[a + 1] == '/')
        return first_of(s, a + 2, n, avail, '/', '/', '/', '/');
    return a;
}

// Copies src[0..n) to dst (dst <= src, the two may overlap) with the letters
// of [0..low) in lower case, and terminates it. Both have 16 * ceil(n / 16) + 1
// bytes of storage, for the sixteen at a time.
static void copy_lowered(char *dst, const char *src, size_t n, size_t low)
{
    size_t i = 0;
#ifdef STATMILL_SSE2
    // 16 x 0xff then 16 x 0: the bytes of a chunk before low.
    static const unsigned char head[32] = {255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255};
    const __m128i before_a = _mm_set1_epi8('A' - 1), after_z = _mm_set1_epi8('Z' + 1),
                  case_bit = _mm_set1_epi8(0x20);
    for (; i < n; i += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(src + i));
        if (i < low) {
            size_t left = low - i < 16 ? low - i : 16;
            __m128i in = _mm_loadu_si128((const __m128i *)(head + 16 - left));
            __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, before_a),
                                          _mm_cmplt_epi8(v, after_z));
            v = _mm_or_si128(v, _mm_and_si128(_mm_and_si128(upper, in), case_bit));
        }
        _mm_storeu_si128((__m128i *)(dst + i), v);
    }
#else
    for (; i < n; i++)
        dst[i] = i < low ? lower(src[i]) : src[i];
#endif
    dst[n] = '\0';
}

// The referrer: its quotes removed, its escapes decoded, cut at its first
// "?" or "+" that is not its first character, its scheme and host name in
// lower case, at most 255 characters. Returns the new length.
__attribute__((noinline)) static size_t clean_referrer(char *ref, size_t len)
{
    char *src = ref;
    if (ref[0] == '"') {
        if (len < 2) {
            ref[0] = '\0';
            return 0;
        }
        src = ref + 1;
        len -= 2;
    }
    const size_t avail = REFER_SIZE - (size_t)(src - ref);
    // Only the first 255 characters can stay, and while nothing is decoded
    // they are the first 255 of the text.
    size_t keep = len < (size_t)REFER_KEEP ? len : (size_t)REFER_KEEP;
    size_t k = keep == 0 || src[0] == '%' ? 0 : first_of(src, 1, keep, avail, '%', '?', '+', '%');
    if (k == keep || src[k] != '%') {
        copy_lowered(ref, src, k, lower_end(src, k, avail));
        return k;
    }
    memmove(ref, src, k);
    size_t n = decode_span(ref, k, src + k, src + len, '?', '+', REFER_KEEP);
    if (ref[0] == 'h' || ref[0] == 'H') {
        char *p = ref;
        for (; *p && *p != '/'; p++)
            *p = lower(*p);
        if (p[0] == '/' && p[1] == '/') {
            for (p += 2; *p && *p != '/'; p++)
                *p = lower(*p);
        }
    }
    return n;
}

size_t clean_referrer_field(char *ref, size_t len)
{
#ifdef STATMILL_SSE2
    size_t n = clean_referrer64(ref, len);
    if (n != NOT_SHORT)
        return n;
#endif
    return clean_referrer(ref, len);
}
