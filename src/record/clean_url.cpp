// record/clean_url.cpp -- the request becomes the URL: its second word, its
// escapes decoded, cut at its query and before an index alias. The short way
// (a request of fewer than 64 characters, by masks) stands beside the
// general way, which takes every request the short way leaves.
#include <cstdint>
#include <cstring>

#include "record/clean_scan.h"
#include "record/cleanup.h"
#include "tally/nlist.h"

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

#ifdef STATMILL_SSE2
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
#endif

size_t clean_url_field(char *url, size_t len)
{
#ifdef STATMILL_SSE2
    if (len != 0 && url[1] != '-') {
        size_t n = clean_url64(url, len);
        if (n != NOT_SHORT)
            return n;
    }
#endif
    return clean_url(url, len);
}
