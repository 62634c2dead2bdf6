// input/format_fill.cpp -- the record made from the fields a format's matcher
// found: fill_record. Each field of log_rec gets what parse_record gives it
// for the same request in a combined line: the date as "[dd/Mmm/yyyy:hh:mm:ss
// zone]", the request, referrer and agent in double quotes, a field the
// format leaves out or gives empty as "-", each cut to its storage with the
// same warning. A client written address:port is its address.
#include <cstdint>
#include <cstring>

#include "base/simd.h"
#ifdef STATMILL_SSE2
#include <emmintrin.h>
#endif

#include "base/text.h"
#include "input/format_fields.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "lang/lang.h"

__thread char log_vhost[HOSTNAME_SIZE];
__thread size_t log_vhost_len;
__thread int log_vhost_known;

static const char *const month_abbr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A text being built, bounded by its storage (a terminator always fits);
// want counts what it would hold without the bound.
struct text_out {
    char *p;
    size_t n, cap, want;
};

static void put(text_out *o, const char *s, size_t len)
{
    o->want += len;
    size_t room = o->cap - 1 - o->n;
    if (len > room)
        len = room;
    if (len == 0)
        return;
    memcpy(o->p + o->n, s, len);
    o->n += len;
}

static void put_char(text_out *o, char c)
{
    o->want++;
    if (o->n + 1 < o->cap)
        o->p[o->n++] = c;
}

// 1 when p[0..n) holds a double quote or a NUL; the room p[0..room) may
// be read whole, sixteen bytes at a time.
static int quote_or_nul(const char *p, size_t n, size_t room)
{
    size_t i = 0;
#ifdef STATMILL_SSE2
    const __m128i quote = _mm_set1_epi8('"'), zero = _mm_setzero_si128();
    for (; i < n && i + 16 <= room; i += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(p + i));
        unsigned m = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, zero)));
        if (n - i < 16)
            m &= (1u << (n - i)) - 1;
        if (m != 0)
            return 1;
    }
#else
    (void)room;
#endif
    for (; i < n; i++)
        if (p[i] == '"' || p[i] == '\0')
            return 1;
    return 0;
}

// The values of a field in double quotes, o->p[1..]: a quote among them
// becomes an apostrophe and a NUL a blank, so that the field ends where it
// should. The closing quote, when it is there, stays.
static void clean_quoted(text_out *o)
{
    if (o->n < 2)
        return;
    char *p = o->p + 1;
    size_t n = o->n - 1 - (o->want == o->n && o->p[o->n - 1] == '"');
    if (!quote_or_nul(p, n, o->cap - 1))
        return;
    for (size_t i = 0; i < n; i++)
        if (p[i] == '"')
            p[i] = '\'';
        else if (p[i] == '\0')
            p[i] = ' ';
}

static int given(span s) { return s.n > 0 && !(s.n == 1 && s.p[0] == '-'); }

// Copies text[0..len) into a field of cap bytes; warns with msg (when not
// null) when it is cut. Returns the length copied.
static size_t put_field(char *dst, size_t cap, const char *text, size_t len, const char *msg)
{
    size_t n = str_copy_span(dst, cap, text, len);
    if (len >= cap && msg != nullptr)
        say_cut_field(msg, text, len);
    return n < cap ? n : cap - 1;
}

// The address of a client written address:port ("[v6]:port" gives v6); an
// address with more than one colon (IPv6) stays whole unless always_port.
static span address_of(span s, int always_port)
{
    if (s.n == 0)
        return s;
    if (s.n > 1 && s.p[0] == '[') {
        const char *close = (const char *)memchr(s.p, ']', s.n);
        if (close != nullptr)
            return span{s.p + 1, (size_t)(close - s.p - 1)};
    }
    const char *first = s.p, *end = s.p + s.n;  // short: no call
    while (first < end && *first != ':')
        first++;
    if (first == end)
        return s;
    const char *last = s.p + s.n;
    while (last > s.p && last[-1] != ':')
        last--;
    last--;
    if (last == first || always_port)
        return span{s.p, (size_t)(last - s.p)};
    return s;
}

// The client: the first address of X-Forwarded-For when it is given, else
// %a, else the address of address:port, else the host.
static span client_of(const line_fields *lf)
{
    span x = lf->f[F_XFF];
    if (given(x)) {
        size_t i = 0;
        while (i < x.n && x.p[i] != ',' && x.p[i] != ' ')
            i++;
        span first = {x.p, i};
        if (given(first) && !(i == 7 && memcmp(x.p, "unknown", 7) == 0))
            return address_of(first, 0);
    }
    if (given(lf->f[F_CLIENT]))
        return address_of(lf->f[F_CLIENT], 0);
    if (given(lf->f[F_CLIENT_PORT]))
        return address_of(lf->f[F_CLIENT_PORT], 1);
    return address_of(lf->f[F_HOST], 0);
}

// ---------------------------------------------------------------- dates

static int digits_at(const char *p, const char *end, int n, int *v)
{
    if (end - p < n)
        return 0;
    int x = 0;
    for (int i = 0; i < n; i++) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        x = x * 10 + (p[i] - '0');
    }
    *v = x;
    return 1;
}

struct civil {
    int year, month, day, hour, min, sec;
    int zone_minutes;  // east of UTC
};

// "[dd/Mmm/yyyy:hh:mm:ss +hhmm]" into out (29 bytes).
static size_t write_date(char *out, const civil *c)
{
    if (c->month < 1 || c->month > 12 || c->year < 0 || c->year > 9999)
        return 0;
    int z = c->zone_minutes < 0 ? -c->zone_minutes : c->zone_minutes;
    const int nums[] = {c->day, c->year, c->hour, c->min, c->sec, z / 60, z % 60};
    char *p = out;
    *p++ = '[';
    *p++ = (char)('0' + nums[0] / 10 % 10);
    *p++ = (char)('0' + nums[0] % 10);
    *p++ = '/';
    memcpy(p, month_abbr[c->month - 1], 3);
    p += 3;
    *p++ = '/';
    for (int d = 1000; d > 0; d /= 10)
        *p++ = (char)('0' + nums[1] / d % 10);
    for (int i = 2; i < 5; i++) {
        *p++ = ':';
        *p++ = (char)('0' + nums[i] / 10 % 10);
        *p++ = (char)('0' + nums[i] % 10);
    }
    *p++ = ' ';
    *p++ = c->zone_minutes < 0 ? '-' : '+';
    for (int i = 5; i < 7; i++) {
        *p++ = (char)('0' + nums[i] / 10 % 10);
        *p++ = (char)('0' + nums[i] % 10);
    }
    *p++ = ']';
    *p = '\0';
    return (size_t)(p - out);
}

// yyyy-mm-dd at p.
static int read_ymd(const char *p, const char *end, civil *c)
{
    return digits_at(p, end, 4, &c->year) && end - p >= 10 && p[4] == '-' &&
           digits_at(p + 5, end, 2, &c->month) && p[7] == '-' && digits_at(p + 8, end, 2, &c->day);
}

static int read_hms(const char *p, const char *end, civil *c)
{
    return digits_at(p, end, 2, &c->hour) && end - p >= 8 && p[2] == ':' &&
           digits_at(p + 3, end, 2, &c->min) && p[5] == ':' && digits_at(p + 6, end, 2, &c->sec);
}

// 2018-07-02T22:23:00.186641Z, 2000-10-10T13:55:36-07:00 or +0200.
static int read_iso(span s, civil *c)
{
    const char *p = s.p, *end = s.p + s.n;
    if (!read_ymd(p, end, c) || end - p < 19 || (p[10] != 'T' && p[10] != ' ') ||
        !read_hms(p + 11, end, c))
        return 0;
    p += 19;
    if (p < end && (*p == '.' || *p == ',')) {
        p++;
        while (p < end && *p >= '0' && *p <= '9')
            p++;
    }
    c->zone_minutes = 0;
    if (p == end || *p == 'Z' || *p == 'z')
        return 1;
    if (*p != '+' && *p != '-')
        return 0;
    int sign = *p == '-' ? -1 : 1, h, m = 0;
    p++;
    if (!digits_at(p, end, 2, &h))
        return 0;
    p += 2;
    if (p < end && *p == ':')
        p++;
    if (p < end && !digits_at(p, end, 2, &m))
        return 0;
    c->zone_minutes = sign * (h * 60 + m);
    return 1;
}

// Seconds since 1970 (a fraction after them is dropped), as a UTC date.
static int read_epoch(span s, civil *c)
{
    const char *p = s.p, *end = s.p + s.n;
    int64_t t = 0;
    int any = 0;
    while (p < end && *p >= '0' && *p <= '9' && t < 1000000000000LL) {
        t = t * 10 + (*p++ - '0');
        any = 1;
    }
    if (!any || (p < end && *p != '.') || t >= 253402300800LL)  // year 10000
        return 0;
    int64_t days = t / 86400, secs = t % 86400;
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
    days += 719468;
    int64_t era = days / 146097, doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    c->day = (int)(doy - (153 * mp + 2) / 5 + 1);
    c->month = (int)(mp < 10 ? mp + 3 : mp - 9);
    c->year = (int)(yoe + era * 400 + (c->month <= 2));
    c->hour = (int)(secs / 3600);
    c->min = (int)(secs / 60 % 60);
    c->sec = (int)(secs % 60);
    c->zone_minutes = 0;
    return 1;
}

// The date field of the record, or 0 when the line has no time at all. A time
// that cannot be read is kept as it is, in brackets, so that the record is
// dropped with the message of a bad date, as a combined line's would be.
static int fill_date(const line_fields *lf)
{
    civil c = {};
    span raw = lf->f[F_TIME_CLF];
    int ok = 0;
    if (raw.n > 0) {
        char text[LOG_LINE_SIZE];
        text_out o = {text, 0, sizeof text, 0};
        if (raw.p[0] != '[')
            put_char(&o, '[');
        put(&o, raw.p, raw.n);
        if (raw.p[0] != '[')
            put_char(&o, ']');
        log_len.datetime = put_field(log_rec.datetime, sizeof log_rec.datetime, text, o.n,
                                     msg_big_date);
        return 1;
    }
    if ((raw = lf->f[F_TIME_ISO]).n > 0)
        ok = read_iso(raw, &c);
    else if ((raw = lf->f[F_TIME_EPOCH]).n > 0)
        ok = read_epoch(raw, &c);
    else if ((raw = lf->f[F_DATE]).n > 0) {
        span t = lf->f[F_TIME];
        ok = read_ymd(raw.p, raw.p + raw.n, &c) && read_hms(t.p, t.p + t.n, &c);
    } else {
        return 0;
    }
    size_t n = ok ? write_date(log_rec.datetime, &c) : 0;
    if (n == 0) {
        char text[LOG_LINE_SIZE];
        text_out o = {text, 0, sizeof text, 0};
        put_char(&o, '[');
        put(&o, raw.p, raw.n);
        n = put_field(log_rec.datetime, sizeof log_rec.datetime, text, o.n, nullptr);
    }
    log_len.datetime = n;
    return 1;
}

// ---------------------------------------------------------------- the request

// The target without "scheme://host[:port]" when it is absolute ("/" when
// nothing follows the host).
static span path_of(span t)
{
    const char *p = t.p, *end = t.p + t.n;
    const char *sep = t.n > 3 ? (const char *)memchr(p, ':', t.n < 16 ? t.n : 16) : nullptr;
    if (sep == nullptr || end - sep < 3 || sep[1] != '/' || sep[2] != '/')
        return t;
    for (const char *q = p; q < sep; q++)
        if (!((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
            return t;
    const char *path = (const char *)memchr(sep + 3, '/', (size_t)(end - sep - 3));
    if (path == nullptr) {
        const char *query = (const char *)memchr(sep + 3, '?', (size_t)(end - sep - 3));
        return query != nullptr ? span{query, (size_t)(end - query)} : span{"/", 1};
    }
    return span{path, (size_t)(end - path)};
}

// The request as a combined line has it: "METHOD target PROTOCOL".
static void build_url(const line_fields *lf, text_out *o_)
{
    text_out &o = *o_;
    put_char(&o, '"');
    span r = lf->f[F_REQUEST];
    if (given(r)) {
        const char *first = (const char *)memchr(r.p, ' ', r.n);
        const char *last = r.p + r.n;
        while (last > r.p && last[-1] != ' ')
            last--;
        if (first == nullptr) {
            put(&o, r.p, r.n);  // one word stays whole, as in a combined line
        } else {
            put(&o, r.p, (size_t)(first - r.p) + 1);
            const char *t = first + 1;
            const char *t_end = last - 1 > first ? last - 1 : r.p + r.n;
            span target = path_of(span{t, (size_t)(t_end - t)});
            put(&o, target.p, target.n);
            if (t_end < r.p + r.n)
                put(&o, t_end, (size_t)(r.p + r.n - t_end));
        }
    } else {
        span target = lf->f[F_TARGET], path = lf->f[F_PATH], q = lf->f[F_QUERY];
        if (!given(target) && !given(path)) {
            put_char(&o, '-');
        } else {
            span m = lf->f[F_METHOD];
            if (given(m))
                put(&o, m.p, m.n);
            else
                put(&o, "GET", 3);
            put_char(&o, ' ');
            span t = path_of(given(target) ? target : path);
            put(&o, t.p, t.n);
            if (!given(target) && given(q)) {
                if (q.p[0] != '?')
                    put_char(&o, '?');
                put(&o, q.p, q.n);
            }
            span v = lf->f[F_PROTO];
            if (given(v)) {
                put_char(&o, ' ');
                put(&o, v.p, v.n);
            }
        }
    }
    put_char(&o, '"');
}

static void build_refer(const line_fields *lf, text_out *o)
{
    span ref = lf->f[F_REFER];
    put_char(o, '"');
    if (given(ref))
        put(o, ref.p, ref.n);
    else
        put_char(o, '-');
    put_char(o, '"');
}

enum { BUILD_URL, BUILD_REFER };

static void build(int what, const line_fields *lf, text_out *o)
{
    if (what == BUILD_URL)
        build_url(lf, o);
    else
        build_refer(lf, o);
    clean_quoted(o);
}

// The field built straight into its storage; when it is cut, built again
// whole for the warning.
static size_t fill_field(int what, const line_fields *lf, char *dst, size_t cap, const char *msg)
{
    text_out o = {dst, 0, cap, 0};
    build(what, lf, &o);
    dst[o.n] = '\0';
    if (o.want >= cap) {
        char text[LOG_LINE_SIZE];
        text_out whole = {text, 0, sizeof text, 0};
        build(what, lf, &whole);
        say_cut_field(msg, text, whole.n);
    }
    return o.n;
}

// A number read as strtoull reads it, saturated; "-" or nothing gives 0.
static uint64_t number_of(span s)
{
    uint64_t v = 0;
    for (size_t i = 0; i < s.n && s.p[i] >= '0' && s.p[i] <= '9'; i++) {
        uint64_t d = (uint64_t)(s.p[i] - '0');
        if (v > (UINT64_MAX - d) / 10)
            return UINT64_MAX;
        v = v * 10 + d;
    }
    return v;
}

// Every "+" of p[0..n) a blank (the W3C way of writing an agent); the room
// p[0..room) may be read and written sixteen bytes at a time.
static void plus_to_blank(char *p, size_t n, size_t room)
{
    size_t i = 0;
#ifdef STATMILL_SSE2
    const __m128i plus = _mm_set1_epi8('+'), blank = _mm_set1_epi8(' ');
    for (; i + 16 <= n && i + 16 <= room; i += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(p + i));
        __m128i m = _mm_cmpeq_epi8(v, plus);
        _mm_storeu_si128((__m128i *)(p + i),
                         _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, blank)));
    }
#else
    (void)room;
#endif
    for (; i < n; i++)
        if (p[i] == '+')
            p[i] = ' ';
}

// The agent in quotes, whole, into buffer; its first characters into log_rec.
static void fill_agent(const line_fields *lf)
{
    span a = lf->f[F_AGENT];
    text_out o = {buffer, 0, LOG_LINE_SIZE, 0};
    put_char(&o, '"');
    if (!given(a)) {
        put_char(&o, '-');
    } else {
        size_t at = o.n;
        put(&o, a.p, a.n);
        if (lf->agent_escaped) {
            buffer[o.n] = '\0';
            size_t n = at + unescape_len(buffer + at, o.n - at);
            o.want -= o.n - n;
            o.n = n;
        }
        if (lf->agent_plus)
            plus_to_blank(buffer + at, o.n - at, LOG_LINE_SIZE - at);
    }
    put_char(&o, '"');
    clean_quoted(&o);
    buffer[o.n] = '\0';
    log_len.agent_at = 0;
    log_len.agent_whole = o.n;
    log_len.agent = put_field(log_rec.agent, sizeof log_rec.agent, buffer, o.n, nullptr);
}

int fill_record(const line_fields *lf)
{
    log_len = log_lengths{};
    if (!fill_date(lf))
        return 0;
    span host = client_of(lf);
    if (!given(host))
        host = span{"-", 1};
    for (size_t i = 0; i < host.n; i++)
        if (host.p[i] == ' ' || host.p[i] == '\0') {  // a NUL from a JSON escape
            host.n = i;
            break;
        }
    log_len.hostname = put_field(log_rec.hostname, sizeof log_rec.hostname, host.p, host.n,
                                 msg_big_host);
    log_len.url = fill_field(BUILD_URL, lf, log_rec.url, sizeof log_rec.url, msg_big_req);
    span st = lf->f[F_STATUS];
    log_rec.resp_code = given(st) ? atoi_span(st.p, st.p + st.n) : 0;
    log_rec.xfer_size = number_of(lf->f[F_SIZE]);

    log_len.refer = fill_field(BUILD_REFER, lf, log_rec.refer, sizeof log_rec.refer, msg_big_ref);
    fill_agent(lf);

    log_vhost_known = lf->f[F_VHOST].p != nullptr;
    span v = address_of(lf->f[F_VHOST], 0);
    const char *nul = v.n > 0 ? (const char *)memchr(v.p, '\0', v.n) : nullptr;
    if (nul != nullptr)
        v.n = (size_t)(nul - v.p);
    log_vhost_len = given(v) ? str_copy_span(log_vhost, sizeof log_vhost, v.p, v.n) : 0;
    if (log_vhost_len >= sizeof log_vhost)
        log_vhost_len = sizeof log_vhost - 1;
    if (log_vhost_len == 0)
        log_vhost[0] = '\0';
    return 1;
}
