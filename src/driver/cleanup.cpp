// driver/cleanup.cpp -- the request becomes the URL, the referrer is
// normalised and the agent reduced, all in place in log_rec.
#include "driver/cleanup.h"

#include <cstring>

#include "driver/settings.h"
#include "driver/text.h"
#include "input/logrec.h"
#include "tally/nlist.h"

enum { REFER_KEEP = 255, AGENT_KEEP = 63 };

// The request's second word: method and protocol version are dropped.
static void request_to_url(char *url)
{
    if (url[0] == '\0')
        return;
    if (url[1] == '-') {
        url[0] = '-';
        url[1] = '\0';
        return;
    }
    char *p = strchr(url, ' ');
    if (p == nullptr)
        return;  // one word: the field stays as it is, quotes included
    while (*p == ' ')
        p++;
    if (p[0] == '/' && p[1] == '/')
        p++;
    size_t n = strcspn(p, " \"");
    memmove(url, p, n);
    url[n] = '\0';
}

// Cuts the URL before the first index alias that stands at its start or after a "/".
static void cut_index_alias(char *url)
{
    for (nlist *a = index_alias; a != nullptr; a = a->next) {
        char *p = strstr(url, a->string);
        if (p == nullptr || (p != url && p[-1] != '/'))
            continue;
        *p = '\0';
        if (url[0] == '\0') {
            url[0] = '/';
            url[1] = '\0';
        }
        return;
    }
}

static void clean_url(char *url)
{
    request_to_url(url);
    unescape(url);
    if (url[0] != '\0') {
        char *q = strchr(url + 1, '?');
        if (q != nullptr)
            *q = '\0';
    }
    cut_index_alias(url);
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 'a' - 'A') : c; }

static void clean_referrer(char *ref)
{
    size_t len = strlen(ref);
    if (ref[0] == '"') {
        if (len < 2) {
            ref[0] = '\0';
        } else {
            memmove(ref, ref + 1, len - 2);
            ref[len - 2] = '\0';
        }
    }
    unescape(ref);
    if (ref[0] != '\0' && ref[1] != '\0') {
        char *q = strpbrk(ref + 1, "?+");
        if (q != nullptr)
            *q = '\0';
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
    if (strlen(ref) > REFER_KEEP)
        ref[REFER_KEEP] = '\0';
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

// Strips the quotes (or parentheses) around an agent; a lone quote becomes empty.
static void strip_agent_quotes(char *agent)
{
    if (agent[0] != '"' && agent[0] != '(')
        return;
    size_t len = strlen(agent);
    if (len < 2) {
        agent[0] = '\0';
        return;
    }
    memmove(agent, agent + 1, len - 2);
    agent[len - 2] = '\0';
}

void clean_record()
{
    clean_url(log_rec.url);
    clean_referrer(log_rec.refer);
    if (mangle_agent != 0) {
        char reduced[AGENT_KEEP + 1];
        mangle_agent_text(log_rec.agent, mangle_agent, reduced);
        str_copy(log_rec.agent, reduced);
    }
    strip_agent_quotes(log_rec.agent);
}
