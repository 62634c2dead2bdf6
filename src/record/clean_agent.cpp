// record/clean_agent.cpp -- the user agent reduced to a browser, version and
// platform at the level mangle_agent asks for, and its quotes removed.
#include <cstring>

#include "base/simd.h"

#ifdef STATMILL_SSE2
#include <emmintrin.h>
#endif

#include "base/settings.h"
#include "base/text.h"
#include "record/cleanup.h"

enum { AGENT_KEEP = 63 };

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
            // The platform begins after the nearest ";" or "(" before the
            // ")", or at the agent's first character: after its opening
            // quote, which is the log's and no part of the platform.
            const char *first = a[0] == '"' ? a + 1 : a;
            const char *from = close;
            while (from > first && from[-1] != ';' && from[-1] != '(')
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
#ifdef STATMILL_SSE2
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

size_t clean_agent_field(char *agent, size_t len)
{
    if (mangle_agent != 0) {
        char reduced[AGENT_KEEP + 1];
        mangle_agent_text(agent, mangle_agent, reduced);
        len = str_copy(agent, AGENT_SIZE, reduced);
    }
    return strip_agent_quotes(agent, len);
}
