// driver/cleanup.cpp -- the request becomes the URL, the referrer is
// normalised and the agent reduced, all in place in log_rec.
#include "driver/cleanup.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "driver/settings.h"
#include "driver/text.h"
#include "input/logrec.h"
#include "tally/nlist.h"

enum { REFER_KEEP = 255, AGENT_KEEP = 63 };

// The first of the characters c1, c2 in s[0..len), or null; sixteen bytes
// at a time where the processor allows. avail bytes from s are readable
// (the field's storage), so the last few need no byte-by-byte look.
static char *find_either(char *s, size_t len, size_t avail, char c1, char c2)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i v1 = _mm_set1_epi8(c1), v2 = _mm_set1_epi8(c2);
    for (; i < len && i + 16 <= avail; i += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(s + i));
        unsigned m = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, v1), _mm_cmpeq_epi8(v, v2)));
        if (len - i < 16)
            m &= (1u << (len - i)) - 1;
        if (m != 0)
            return s + i + __builtin_ctz(m);
    }
#else
    (void)avail;
#endif
    for (; i < len; i++)
        if (s[i] == c1 || s[i] == c2)
            return s + i;
    return nullptr;
}

// The first c in s[0..len), or null.
static char *find_char(char *s, size_t len, size_t avail, char c)
{
    return find_either(s, len, avail, c, c);
}

// Readable bytes from p to the end of the field f.
#define AVAIL(f, p) (sizeof(f) - (size_t)((p) - (f)))

// The first place of pat[0..plen) in s[0..len), or null.
static char *find_text(char *s, size_t len, const char *pat, size_t plen)
{
    if (plen == 0)
        return s;
    for (char *p = s, *end = s + len; (size_t)(end - p) >= plen; p++) {
        p = (char *)memchr(p, pat[0], (size_t)(end - p) - plen + 1);
        if (p == nullptr)
            return nullptr;
        if (memcmp(p + 1, pat + 1, plen - 1) == 0)
            return p;
    }
    return nullptr;
}

// The request's second word, where it starts in url and its length; the
// method and the protocol version are dropped. A request of one word is
// kept whole, quotes included.
static size_t request_word(char *url, size_t len, char **word)
{
    *word = url;
    if (len == 0)
        return 0;
    if (url[1] == '-') {
        url[0] = '-';
        return 1;
    }
    char *p = find_char(url, len, URL_SIZE, ' '), *end = url + len;
    if (p == nullptr)
        return len;
    while (*p == ' ')
        p++;
    if (p[0] == '/' && p[1] == '/')
        p++;
    char *stop = find_either(p, (size_t)(end - p), AVAIL(log_rec.url, p), ' ', '"');
    *word = p;
    return stop ? (size_t)(stop - p) : (size_t)(end - p);
}

// Cuts the URL before the first index alias that stands at its start or after a "/".
static size_t cut_index_alias(char *url, size_t len)
{
    for (nlist *a = index_alias; a != nullptr; a = a->next) {
        char *p = find_text(url, len, a->string, a->len);
        if (p == nullptr || (p != url && p[-1] != '/'))
            continue;
        *p = '\0';
        if (p == url) {
            url[0] = '/';
            url[1] = '\0';
            return 1;
        }
        return (size_t)(p - url);
    }
    return len;
}

// The URL: the request's second word, its escapes decoded, cut at its first
// "?" that is not its first character, cut before an index alias. Returns the
// new length.
static size_t clean_url(char *url, size_t len)
{
    char *word;
    size_t n = request_word(url, len, &word);
    if (find_char(word, n, AVAIL(log_rec.url, word), '%') == nullptr) {
        // No escape: the "?" can be looked for before the word is moved.
        char *q = n > 1 ? find_char(word + 1, n - 1, AVAIL(log_rec.url, word + 1), '?') : nullptr;
        if (q != nullptr)
            n = (size_t)(q - word);
        memmove(url, word, n);
        url[n] = '\0';
    } else {
        memmove(url, word, n);
        url[n] = '\0';
        n = unescape_len(url, n);
        char *q = n > 1 ? find_char(url + 1, n - 1, URL_SIZE - 1, '?') : nullptr;
        if (q != nullptr) {
            *q = '\0';
            n = (size_t)(q - url);
        }
    }
    return cut_index_alias(url, n);
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 'a' - 'A') : c; }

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

static size_t clean_referrer(char *ref, size_t len)
{
    if (ref[0] == '"')
        len = strip_ends(ref, len);
    if (find_char(ref, len, REFER_SIZE, '%') != nullptr)
        len = unescape_len(ref, len);
    if (len >= 2) {
        char *q = find_either(ref + 1, len - 1, REFER_SIZE - 1, '?', '+');
        if (q != nullptr) {
            *q = '\0';
            len = (size_t)(q - ref);
        }
    }
    if (ref[0] == 'h' || ref[0] == 'H') {
        char *p = ref;
        for (; *p && *p != '/'; p++)
            *p = lower(*p);
        if (p[0] == '/' && p[1] == '/') {
            for (p += 2; *p && *p != '/'; p++)
                *p = lower(*p);
        }
    }
    if (len > REFER_KEEP) {
        ref[REFER_KEEP] = '\0';
        len = REFER_KEEP;
    }
    return len;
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
    return strip_ends(agent, len);
}

void clean_record_lens(field_lens *lens)
{
    lens->url = clean_url(log_rec.url, lens->url);
    lens->refer = clean_referrer(log_rec.refer, lens->refer);
    size_t agent_len = lens->agent;
    if (mangle_agent != 0) {
        char reduced[AGENT_KEEP + 1];
        mangle_agent_text(log_rec.agent, mangle_agent, reduced);
        agent_len = str_copy(log_rec.agent, reduced);
    }
    lens->agent = strip_agent_quotes(log_rec.agent, agent_len);
}

void clean_record()
{
    field_lens lens = {strnlen(log_rec.url, sizeof log_rec.url),
                       strnlen(log_rec.refer, sizeof log_rec.refer),
                       strnlen(log_rec.agent, sizeof log_rec.agent)};
    clean_record_lens(&lens);
}
