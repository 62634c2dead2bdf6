// input/format_columns.cpp -- logs of columns: W3C extended logs (IIS and
// others; blank-separated, "+" for a blank in the agent), CloudFront's
// standard logs (tab-separated, %-escaped) and AWS Application Load
// Balancer logs (blank-separated, some columns in double quotes).
//
// Which column holds what is a layout. A W3C or CloudFront log says it in its
// "#Fields:" lines, which may change within the log; until the first one a
// log has its format's usual layout. The layouts are kept in a table that
// only grows, written by the one thread that reads the lines in order and
// read by the threads that parse them, each line naming its layout by number
// (formats.h). A line is split by masks of its separators, from its copy in
// buffer (parse_line's line is always there too).
#include <cstring>

#include "base/simd.h"
#ifdef STATMILL_SSE2
#include <emmintrin.h>
#endif

#include "input/format_fields.h"
#include "input/logrec.h"

enum { LAYOUTS_MAX = 64, COLUMNS_MAX = 64 };

struct column_layout {
    field_id col[COLUMNS_MAX];
    int cols;          // columns named
    int needed;        // columns a line must have: up to the last one used
    char sep;          // ' ' or '\t'
    uint8_t quotes;    // a column may be in double quotes
    uint8_t plus;      // "+" in the agent is a blank
    uint8_t escaped;   // the agent is %-escaped
};

static column_layout layouts[LAYOUTS_MAX];
static int layout_count;

struct column_name {
    const char *name;
    field_id id;
};

// The W3C field names the record uses (in any case); CloudFront's own among them.
static const column_name column_names[] = {
    {"date", F_DATE},
    {"time", F_TIME},
    {"c-ip", F_HOST},
    {"cs-method", F_METHOD},
    {"cs-uri-stem", F_PATH},
    {"cs-uri-query", F_QUERY},
    {"cs-uri", F_TARGET},
    {"cs-version", F_PROTO},
    {"cs-protocol-version", F_PROTO},
    {"sc-status", F_STATUS},
    {"sc-bytes", F_SIZE},
    {"cs(referer)", F_REFER},
    {"cs(user-agent)", F_AGENT},
    {"cs-host", F_VHOST},
    {"cs(host)", F_VHOST},
    {"x-host-header", F_VHOST},
    {"x-forwarded-for", F_XFF},
};

static const char iis_fields[] =
    "date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
    "cs(User-Agent) cs(Referer) sc-status sc-substatus sc-win32-status time-taken";
static const char cloudfront_fields[] =
    "date time x-edge-location sc-bytes c-ip cs-method cs(Host) cs-uri-stem sc-status "
    "cs(Referer) cs(User-Agent) cs-uri-query cs(Cookie) x-edge-result-type x-edge-request-id "
    "x-host-header cs-protocol cs-bytes time-taken x-forwarded-for ssl-protocol ssl-cipher "
    "x-edge-response-result-type cs-protocol-version fle-status fle-encrypted-fields c-port "
    "time-to-first-byte x-edge-detailed-result-type sc-content-type sc-content-len "
    "sc-range-start sc-range-end";

static field_id id_of_name(const char *p, size_t n)
{
    for (const column_name &c : column_names) {
        if (strlen(c.name) != n)
            continue;
        size_t i = 0;
        while (i < n && (p[i] >= 'A' && p[i] <= 'Z' ? p[i] + 32 : p[i]) == c.name[i])
            i++;
        if (i == n)
            return c.id;
    }
    return F_NONE;
}

static int same_layout(const column_layout *a, const column_layout *b)
{
    return a->cols == b->cols && a->sep == b->sep && a->quotes == b->quotes &&
           memcmp(a->col, b->col, sizeof a->col[0] * (size_t)a->cols) == 0;
}

// The layout's number in the table, added when it is new; the last one when
// the table is full.
static int keep_layout(const column_layout *l)
{
    for (int i = 0; i < layout_count; i++)
        if (same_layout(&layouts[i], l))
            return i;
    if (layout_count == LAYOUTS_MAX)
        return LAYOUTS_MAX - 1;
    layouts[layout_count] = *l;
    return layout_count++;
}

int layout_of_fields(const char *text, size_t len, char sep)
{
    column_layout l = {};
    l.sep = sep;
    l.quotes = sep == ' ';
    l.plus = sep == ' ';
    l.escaped = sep == '\t';
    for (size_t i = 0; i < len && l.cols < COLUMNS_MAX;) {
        while (i < len && (text[i] == ' ' || text[i] == '\t'))
            i++;
        size_t start = i;
        while (i < len && text[i] != ' ' && text[i] != '\t')
            i++;
        if (i == start)
            break;
        l.col[l.cols] = id_of_name(text + start, i - start);
        l.cols++;
        if (l.col[l.cols - 1] != F_NONE)
            l.needed = l.cols;
    }
    return keep_layout(&l);
}

void reset_layouts()
{
    layout_count = 0;
    layout_of_fields(iis_fields, sizeof iis_fields - 1, ' ');
    layout_of_fields(cloudfront_fields, sizeof cloudfront_fields - 1, '\t');
    // An Application Load Balancer's entry, in its documented order.
    static const field_id elb[] = {
        F_NONE, F_TIME_ISO, F_NONE, F_CLIENT_PORT, F_NONE, F_NONE, F_NONE, F_NONE, F_STATUS,
        F_NONE, F_NONE, F_SIZE, F_REQUEST, F_AGENT,
    };
    column_layout l = {};
    l.sep = ' ';
    l.quotes = 1;
    l.cols = l.needed = (int)(sizeof elb / sizeof elb[0]);
    memcpy(l.col, elb, sizeof elb);
    keep_layout(&l);
}

int layout_host_column(int layout, char *sep)
{
    if (layout < 0 || layout >= layout_count)
        return -1;
    const column_layout *l = &layouts[layout];
    *sep = l->sep;
    for (int i = 0; i < l->cols; i++)
        if (l->col[i] == F_HOST || l->col[i] == F_CLIENT_PORT)
            return i;
    return -1;
}

// The ends of the first want columns of the line, separated by sep, found
// in its copy in buffer sixteen bytes at a time: their count (the last one
// may end at len), or 0 when a double quote stands among them and quotes
// count (the line is walked then).
static int column_ends(size_t len, char sep, int quotes, int want, uint32_t *ends)
{
    int c = 0;
    size_t i = 0;
#ifdef STATMILL_SSE2
    const __m128i s = _mm_set1_epi8(sep), q = _mm_set1_epi8('"');
    for (; i < len && i + 16 <= LOG_LINE_SIZE && c < want; i += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(buffer + i));
        unsigned m = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, s));
        unsigned mq = quotes ? (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, q)) : 0;
        if (len - i < 16) {
            m &= (1u << (len - i)) - 1;
            mq &= (1u << (len - i)) - 1;
        }
        if (mq != 0)
            return 0;
        for (; m != 0 && c < want; m &= m - 1)
            ends[c++] = (uint32_t)(i + (size_t)__builtin_ctz(m));
    }
#endif
    for (; i < len && c < want; i++) {
        if (buffer[i] == sep)
            ends[c++] = (uint32_t)i;
        else if (quotes && buffer[i] == '"')
            return 0;
    }
    if (c < want)
        ends[c++] = (uint32_t)len;
    return c;
}

int match_columns(const char *line, size_t len, int layout, line_fields *lf)
{
    // Not layout_count, which the reading thread moves meanwhile: a line's
    // layout was kept before the line was handed on.
    if (layout < 0 || layout >= LAYOUTS_MAX)
        return 0;
    const column_layout *l = &layouts[layout];
    lf->agent_plus = l->plus;
    lf->agent_escaped = l->escaped;
    uint32_t ends[COLUMNS_MAX];
    int found = len < LOG_LINE_SIZE ? column_ends(len, l->sep, l->quotes, l->needed, ends) : 0;
    if (found > 0) {
        for (int c = 0; c < found; c++) {
            size_t start = c == 0 ? 0 : ends[c - 1] + 1;
            if (l->col[c] != F_NONE)
                lf->f[l->col[c]] = span{line + start, ends[c] - start};
        }
        return found >= l->needed;
    }
    size_t pos = 0;
    int c = 0;
    for (; c < l->needed && pos <= len; c++) {
        size_t start = pos, end;
        if (l->quotes && pos < len && line[pos] == '"') {
            start = ++pos;
            // to the closing quote, one that no backslash escapes
            for (;;) {
                const char *q = (const char *)memchr(line + pos, '"', len - pos);
                pos = q != nullptr ? (size_t)(q - line) : len;
                if (pos == len || line[pos - 1] != '\\')
                    break;
                pos++;
            }
            end = pos;
            if (pos < len)
                pos++;
            if (pos < len && line[pos] != l->sep)
                return 0;
        } else {
            while (pos < len && line[pos] != l->sep)  // mostly short: no call
                pos++;
            end = pos;
        }
        if (l->col[c] != F_NONE)
            lf->f[l->col[c]] = span{line + start, end - start};
        if (pos >= len) {
            c++;
            break;
        }
        pos++;
    }
    return c >= l->needed;
}
