// record/cleanup.cpp -- the request becomes the URL, the referrer is
// normalised and the agent reduced, all in place in log_rec.
#include "record/cleanup.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/settings.h"
#include "base/text.h"
#include "input/logrec.h"
#include "tally/nlist.h"

enum { REFER_KEEP = 255, AGENT_KEEP = 63 };

// Every stage below looks at a field where the parser left it, before any
// byte of it is moved, and then moves the part that stays once: a wide load
// over bytes just written by a move would wait for those writes to land.

#ifdef __SSE2__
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
static size_t first_of(const char *s, size_t from, size_t len, size_t avail,
                       char c1, char c2, char c3, char c4)
{
    size_t i = from;
#ifdef __SSE2__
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
static size_t decode_span(char *text, size_t at, const char *in, const char *end,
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

// The first place of pat[0..plen) in s[0..len), or null.
static const char *find_text(const char *s, size_t len, const char *pat, size_t plen)
{
    if (plen == 0)
        return s;
    for (const char *p = s, *end = s + len; (size_t)(end - p) >= plen; p++) {
        p = (const char *)memchr(p, pat[0], (size_t)(end - p) - plen + 1);
        if (p == nullptr)
            return nullptr;
        if (memcmp(p + 1, pat + 1, plen - 1) == 0)
            return p;
    }
    return nullptr;
}

enum { NO_CUT = -1 };

// Where the first index alias that stands at the start of s[0..len) or
// after a "/" cuts it, or NO_CUT.
static long alias_cut(const char *s, size_t len)
{
    for (nlist *a = index_alias; a != nullptr; a = a->next) {
        const char *p = find_text(s, len, a->string, a->len);
        if (p != nullptr && (p == s || p[-1] == '/'))
            return (long)(p - s);
    }
    return NO_CUT;
}

// What an index alias at the very start of the URL leaves: "/". Returns its length.
static size_t root_url(char *url)
{
    url[0] = '/';
    url[1] = '\0';
    return 1;
}

// Puts word[0..n), cut before its index alias, at the start of url; an
// alias at the start leaves "/". Returns the URL's length.
static size_t put_url(char *url, const char *word, size_t n)
{
    long cut = alias_cut(word, n);
    if (cut == 0)
        return root_url(url);
    if (cut != NO_CUT)
        n = (size_t)cut;
    memmove(url, word, n);
    url[n] = '\0';
    return n;
}

// The URL: the request's second word, its escapes decoded, cut at its first
// "?" that is not its first character, cut before an index alias. The
// method and the protocol version are dropped; a request of one word is
// kept whole, quotes included. Returns the new length.
__attribute__((noinline)) static size_t clean_url(char *url, size_t len)
{
    if (len == 0)
        return put_url(url, url, 0);
    if (url[1] == '-') {
        url[0] = '-';
        return put_url(url, url, 1);
    }
    size_t at = first_of(url, 0, len, URL_SIZE, ' ', ' ', ' ', ' ');
    size_t k, end;
    if (at == len) {
        // One word: only an escape or a "?" ends the plain part.
        at = 0;
        end = len;
        k = url[0] == '%' ? 0 : first_of(url, 1, len, URL_SIZE, '%', '?', '?', '?');
    } else {
        while (url[at] == ' ')  // the terminator at url[len] ends this
            at++;
        if (url[at] == '/' && url[at + 1] == '/')
            at++;
        const char *w = url + at;
        size_t rest = len - at, avail = URL_SIZE - at;
        k = first_of(w, 0, rest, avail, ' ', '"', '%', '?');
        if (k == 0 && w[0] == '?')
            k = first_of(w, 1, rest, avail, ' ', '"', '%', '?');
        end = k;
        if (k < rest && w[k] == '%')
            end = first_of(w, k, rest, avail, ' ', '"', ' ', '"');
        end += at;
    }
    char *word = url + at;
    if (at + k == end || word[k] != '%')
        return put_url(url, word, k);  // nothing to decode; cut at the "?" if any
    memmove(url, word, k);
    size_t n = decode_span(url, k, word + k, url + end, '?', '?', URL_SIZE);
    return put_url(url, url, n);
}

// What the short ways below return for a field they leave to the general one.
static const size_t NOT_SHORT = (size_t)-1;

#ifdef __SSE2__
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

// The index alias cut of s[at..at+n) (at + n < 64), with b the first 64
// bytes of s; like alias_cut.
static long alias_cut64(const bytes64 &b, const char *s, size_t at, size_t n)
{
    for (nlist *a = index_alias; a != nullptr; a = a->next) {
        size_t plen = a->len;
        if (plen == 0)
            return 0;
        if (plen > n)
            continue;
        // Places where the alias would fit, at .. at + n - plen, and that
        // hold its first, second and last character.
        uint64_t fits = from_bit(at) & ~(from_bit(at + n - plen) << 1);
        uint64_t m = bits64(b, a->string[0]) & fits;
        if (plen > 1)
            m &= (bits64(b, a->string[1]) >> 1) & (bits64(b, a->string[plen - 1]) >> (plen - 1));
        for (; m != 0; m &= m - 1) {
            size_t p = low_bit(m), i = 1;
            while (i < plen && s[p + i] == a->string[i])
                i++;
            if (i < plen)
                continue;
            if (p == at || s[p - 1] == '/')
                return (long)(p - at);
            break;  // the first occurrence decides
        }
    }
    return NO_CUT;
}

// The rest of clean_url64 for a word [at, ...) of url whose first escape
// is at end: the word runs on to its blank or quote. Moves the word to the
// start, then decodes it in place from its first escape, guided by the
// masks of "%" and "?" in b, and cuts it before an index alias.
__attribute__((noinline)) static size_t decode_url64(const bytes64 &b, char *url, size_t len, size_t at, size_t end)
{
    const uint64_t valid = ~from_bit(len);
    const size_t word_end =
        low_bit(((any64(b, ' ', '"', ' ', '"') & valid) | ((uint64_t)1 << len)) & from_bit(end)) - at;
    const uint64_t pct = (bits64(b, '%') & valid) >> at, ask = (bits64(b, '?') & valid) >> at;
    const uint64_t word_bit = (uint64_t)1 << word_end;
    store64(url, load64(url + at));  // byte i of the word is now url[i]
    char *out = url + (end - at);
    size_t in = end - at;
    size_t stop = low_bit((ask & from_bit(in)) | word_bit);  // a plain "?" ends it
    while (in < stop) {
        const size_t p = low_bit((pct & from_bit(in)) | ((uint64_t)1 << stop));
        while (in < p)
            *out++ = url[in++];
        if (p == stop)
            break;
        const char d = p + 1 < word_end ? url[p + 1] : '\0';
        if (d < '2' || d > '7') {
            *out++ = '%';  // not an escape: the "%" stays
            in = p + 1;
            continue;
        }
        int v = (d - '0') * 16;
        if (p + 2 < word_end) {
            v += from_hex(url[p + 2]);
            in = p + 3;
        } else {
            in = word_end;  // the word ends after the first digit
        }
        const char c = (char)(v < 32 || v > 126 ? '_' : v);
        if (c == '?' && out != url)
            break;
        *out++ = c;
        if (in > stop)  // that "?" was a digit of the escape
            stop = low_bit((ask & from_bit(in)) | word_bit);
    }
    return put_url(url, url, (size_t)(out - url));
}

// The URL of a request of fewer than 64 characters that has a blank and no
// escape in its second word. Returns NOT_SHORT, with the field untouched,
// for any other request, which clean_url then takes.
static size_t clean_url64(char *url, size_t len)
{
    if (len >= 64)
        return NOT_SHORT;
    const bytes64 b = load64(url);
    const uint64_t valid = ~from_bit(len), end_bit = (uint64_t)1 << len;
    // The method and the blanks after it: in the first sixteen bytes, or the
    // general way. The terminator stops the blanks.
    const uint64_t blank =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(b.v[0], _mm_set1_epi8(' '))) & valid;
    if (blank == 0)
        return NOT_SHORT;
    size_t at = low_bit(~blank & from_bit(low_bit(blank)));
    if (at >= 16)
        return NOT_SHORT;
    if (url[at] == '/' && url[at + 1] == '/')
        at++;
    // The word ends at a blank, a quote, an escape or a "?" that is not its
    // first character (at < len when url[at] is one).
    const uint64_t stop = (any64(b, ' ', '"', '%', '?') & valid) | end_bit;
    const size_t end = low_bit(stop & from_bit(at + (url[at] == '?')));
    size_t n = end - at;
    if (url[end] == '%' && end < len)
        return decode_url64(b, url, len, at, end);
    const long cut = alias_cut64(b, url, at, n);
    if (cut == 0)
        return root_url(url);
    if (cut != NO_CUT)
        n = (size_t)cut;
    store64(url, load64(url + at));  // at < 64: the 64 bytes lie in the field
    url[n] = '\0';
    return n;
}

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
#ifdef __SSE2__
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

// Removes the first and the last character of s[0..len) (its quotes); a
// text of one character becomes empty. Returns the new length.
static size_t strip_ends(char *s, size_t len)
{
    if (len < 2) {
        s[0] = '\0';
        return 0;
    }
    memmove(s, s + 1, len - 2);
    s[len - 2] = '\0';
    return len - 2;
}

// The reduced agent being built: at most 63 characters.
struct agent_text {
    char *out;
    size_t len;
};

static void put_char(agent_text *t, char c)
{
    if (t->len < AGENT_KEEP)
        t->out[t->len++] = c;
}

static void put_span(agent_text *t, const char *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        put_char(t, s[i]);
}

// Appends from *p up to, not including, the first of stops (or the end).
static void put_until(agent_text *t, const char **p, const char *stops)
{
    size_t n = strcspn(*p, stops);
    put_span(t, *p, n);
    *p += n;
}

// The version after the browser name: the major number, then by level the
// "." and one character, a further digit, and the rest up to one of stops.
static void put_version(agent_text *t, const char **p, int level, const char *stops)
{
    put_until(t, p, ".");
    if (level <= 4 && **p == '.') {
        put_char(t, *(*p)++);
        if (**p)
            put_char(t, *(*p)++);
    }
    if (level <= 3 && **p >= '0' && **p <= '9')
        put_char(t, *(*p)++);
    if (level <= 2)
        put_until(t, p, stops);
}

static void mangle_msie(agent_text *t, const char *a, const char *p, int level)
{
    put_version(t, &p, level, ";)");
    if (level <= 1) {
        const char *close = strchr(p, ')');
        if (close != nullptr) {
            const char *from = close;
            while (from > a && from[-1] != ';' && from[-1] != '(')
                from--;
            while (from < close && *from == ' ')
                from++;
            put_span(t, " (", 2);
            put_span(t, from, (size_t)(close - from));
            put_char(t, ')');
        }
    }
}

static void mangle_mozilla(agent_text *t, const char *p, int level)
{
    put_until(t, &p, "/ ");
    if (*p) {
        put_char(t, '/');
        p++;
    }
    put_version(t, &p, level, " )");
    if (level <= 1) {
        const char *open = strchr(p, '(');
        if (open != nullptr) {
            const char *q = open + 1;
            put_span(t, " (", 2);
            put_until(t, &q, ";)");
            put_char(t, ')');
        }
    }
}

void mangle_agent_text(const char *agent, int level, char *out)
{
    agent_text t = {out, 0};
    if (level < 1)
        level = 1;
    const char *p;
    if ((p = strstr(agent, "MSIE")) != nullptr)
        mangle_msie(&t, agent, p, level);
    else if ((p = strstr(agent, "Mozilla")) != nullptr)
        mangle_mozilla(&t, p, level);
    else
        put_span(&t, agent, strlen(agent));  // neither browser: unchanged
    out[t.len] = '\0';
}

// Strips the quotes (or parentheses) around an agent; a lone quote becomes
// empty. Returns the new length.
static size_t strip_agent_quotes(char *agent, size_t len)
{
    if (agent[0] != '"' && agent[0] != '(')
        return len;
#ifdef __SSE2__
    if (len >= 2) {
        // Bytes 1..63 of the field move to 0..62: all loaded, then stored.
        __m128i a = _mm_loadu_si128((const __m128i *)(agent + 1)),
                b = _mm_loadu_si128((const __m128i *)(agent + 17)),
                c = _mm_loadu_si128((const __m128i *)(agent + 33)),
                d = _mm_loadu_si128((const __m128i *)(agent + AGENT_SIZE - 16));
        _mm_storeu_si128((__m128i *)agent, a);
        _mm_storeu_si128((__m128i *)(agent + 16), b);
        _mm_storeu_si128((__m128i *)(agent + 32), c);
        _mm_storeu_si128((__m128i *)(agent + AGENT_SIZE - 17), d);
        agent[len - 2] = '\0';
        return len - 2;
    }
#endif
    return strip_ends(agent, len);
}

void clean_record(log_lengths *lens)
{
    size_t n = NOT_SHORT;
#ifdef __SSE2__
    if (lens->url != 0 && log_rec.url[1] != '-')
        n = clean_url64(log_rec.url, lens->url);
#endif
    lens->url = n != NOT_SHORT ? n : clean_url(log_rec.url, lens->url);
#ifdef __SSE2__
    n = clean_referrer64(log_rec.refer, lens->refer);
#endif
    lens->refer = n != NOT_SHORT ? n : clean_referrer(log_rec.refer, lens->refer);
    size_t agent_len = lens->agent;
    if (mangle_agent != 0) {
        char reduced[AGENT_KEEP + 1];
        mangle_agent_text(log_rec.agent, mangle_agent, reduced);
        agent_len = str_copy(log_rec.agent, reduced);
    }
    lens->agent = strip_agent_quotes(log_rec.agent, agent_len);
}
