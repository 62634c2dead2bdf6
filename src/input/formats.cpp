// input/formats.cpp -- the format of the run: the presets and format strings,
// the choice of "auto", the layout in force for each line, the parse of a
// line in any format, and the look at a log's first lines (see formats.h).
#include "input/formats.h"

#include <cstring>

#include "base/settings.h"
#include "input/format_fields.h"
#include "input/logrec.h"

// Read for every line by every parsing thread, written only at start-up:
// on a cache line of their own (see LINE_APART).
LINE_APART int log_format = FMT_AUTO;
int format_native = 1;
__thread int line_layout;
__thread int parse_silent;

struct preset {
    const char *name;
    int id;
    const char *example;
};

// The presets in the order "auto" tries them: the narrowest first.
static const preset presets[] = {
    {"caddy", FMT_CADDY,
     "{\"level\":\"info\",\"ts\":1696938936.524,\"logger\":\"http.log.access\",\"msg\":\"handled "
     "request\",\"request\":{\"remote_ip\":\"203.0.113.9\",\"remote_port\":\"41342\",\"proto\":"
     "\"HTTP/2.0\",\"method\":\"GET\",\"host\":\"www.example.com\",\"uri\":\"/index.html\","
     "\"headers\":{\"User-Agent\":[\"Mozilla/5.0 (X11; Linux x86_64)\"],\"Referer\":[\"https://"
     "www.example.com/start.html\"]}},\"duration\":0.0009,\"size\":2326,\"status\":200}"},
    {"cloudfront", FMT_CLOUDFRONT,
     "2023-10-10\t11:55:36\tFRA56-P1\t2326\t203.0.113.9\tGET\td111111abcdef8.cloudfront.net\t"
     "/index.html\t200\thttps://www.example.com/start.html\tMozilla/5.0%20(X11;%20Linux%20x86_64)"
     "\t-\t-\tHit\tSOX4xwn4XV6Q4rgb7XiVGOHms_BGlTAC4KyHmureZmBNrjGdRLiNIQ==\twww.example.com\t"
     "https\t180\t0.001\t-\tTLSv1.3\tTLS_AES_128_GCM_SHA256\tHit\tHTTP/2.0\t-\t-\t11040\t0.001\t"
     "Hit\ttext/html\t2326\t-\t-"},
    {"w3c", FMT_W3C,
     "2023-10-10 11:55:36 192.0.2.10 GET /index.html - 443 - 203.0.113.9 "
     "Mozilla/5.0+(X11;+Linux+x86_64) https://www.example.com/start.html 200 0 0 15"},
    {"elb", FMT_ELB,
     "https 2023-10-10T11:55:36.186641Z app/my-loadbalancer/50dc6c495c0c9188 203.0.113.9:2817 "
     "10.0.0.1:80 0.000 0.001 0.000 200 200 34 2326 \"GET https://www.example.com:443/index.html "
     "HTTP/1.1\" \"Mozilla/5.0 (X11; Linux x86_64)\" ECDHE-RSA-AES128-GCM-SHA256 TLSv1.2 "
     "arn:aws:elasticloadbalancing:us-east-2:123456789012:targetgroup/my-targets/73e2d6bc24d8a067 "
     "\"Root=1-58337262-36d228ad5d99923122bbe354\" \"www.example.com\" \"-\" 0 "
     "2023-10-10T11:55:36.184000Z \"forward\" \"-\" \"-\" \"10.0.0.1:80\" \"200\" \"-\" \"-\""},
    {"vhost_combined", FMT_VHOST_COMBINED,
     "www.example.com:443 203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET /index.html "
     "HTTP/1.1\" 200 2326 \"https://www.example.com/start.html\" \"Mozilla/5.0 (X11; Linux "
     "x86_64)\""},
    {"combined", FMT_COMBINED,
     "203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET /index.html HTTP/1.1\" 200 2326 "
     "\"https://www.example.com/start.html\" \"Mozilla/5.0 (X11; Linux x86_64)\""},
    {"clf", FMT_CLF,
     "203.0.113.9 - - [10/Oct/2023:13:55:36 +0200] \"GET /index.html HTTP/1.1\" 200 2326"},
};
enum { PRESETS = sizeof presets / sizeof presets[0] };

// Apache's vhost_combined, as Debian's apache2.conf defines it.
static const char vhost_combined_string[] =
    "%v:%p %h %l %u %t \"%r\" %>s %O \"%{Referer}i\" \"%{User-Agent}i\"";

enum { FORMAT_TEXT_SIZE = 1024 };
static char format_text[FORMAT_TEXT_SIZE];       // the format string of the run
static char format_example[2 * FORMAT_TEXT_SIZE];  // a line of it
static int format_vhost;

static const preset *preset_of(int id)
{
    for (const preset &p : presets)
        if (p.id == id)
            return &p;
    return &presets[PRESETS - 2];  // combined
}

int set_log_format(const char *setting)
{
    reset_layouts();
    log_vhost_known = 0;  // a line read in another format no longer counts
    if (setting == nullptr || strcmp(setting, "auto") == 0) {
        log_format = FMT_AUTO;
        format_native = 1;
        return 0;
    }
    int id = -1;
    for (const preset &p : presets)
        if (strcmp(setting, p.name) == 0)
            id = p.id;
    if (id == FMT_VHOST_COMBINED &&
        compile_format_string(vhost_combined_string, 0, format_example, sizeof format_example) != 0)
        return 1;
    if (id < 0) {
        const char *pct = strchr(setting, '%'), *dollar = strchr(setting, '$');
        if (pct == nullptr && dollar == nullptr)
            return 1;
        int nginx = pct == nullptr || (dollar != nullptr && dollar < pct);
        if (compile_format_string(setting, nginx, format_example, sizeof format_example) != 0)
            return 1;
        size_t n = strlen(setting);
        memcpy(format_text, setting, n < FORMAT_TEXT_SIZE ? n : FORMAT_TEXT_SIZE - 1);
        format_text[n < FORMAT_TEXT_SIZE ? n : FORMAT_TEXT_SIZE - 1] = '\0';
        id = nginx ? FMT_NGINX : FMT_APACHE;
    }
    log_format = id;
    format_native = id == FMT_CLF || id == FMT_COMBINED;
    format_vhost = format_string_has_vhost();
    return 0;
}

const char *log_format_name()
{
    if (log_format == FMT_APACHE || log_format == FMT_NGINX)
        return format_text;
    return log_format == FMT_AUTO ? "auto" : preset_of(log_format)->name;
}

const char *log_format_example()
{
    if (log_format == FMT_APACHE || log_format == FMT_NGINX)
        return format_example;
    return preset_of(log_format == FMT_AUTO ? FMT_COMBINED : log_format)->example;
}

int format_has_layouts() { return log_format == FMT_W3C || log_format == FMT_CLOUDFRONT; }

int format_has_vhost()
{
    switch (log_format) {
    case FMT_VHOST_COMBINED: case FMT_CADDY: return 1;
    case FMT_APACHE: case FMT_NGINX: return format_vhost;
    case FMT_W3C: case FMT_CLOUDFRONT: return 1;  // when their #Fields: lines name one
    default: return 0;
    }
}

// ---------------------------------------------------------------- layouts

static int default_layout() { return log_format == FMT_CLOUDFRONT ? LAYOUT_CLOUDFRONT : LAYOUT_IIS; }

static int layout_now;  // the layout in force, for the thread that reads the lines in order

// The layout after line[0..len) in a log whose layout was *now.
static int layout_after(int *now, const char *line, size_t len)
{
    if (len == 0 || line[0] != '#')
        return *now;
    static const char fields_tag[] = "#Fields:";
    const size_t tag = sizeof fields_tag - 1;
    if (len > tag && memcmp(line, fields_tag, tag) == 0) {
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
            len--;
        *now = layout_of_fields(line + tag, len - tag, log_format == FMT_CLOUDFRONT ? '\t' : ' ');
    }
    return LAYOUT_DIRECTIVE;
}

int format_line_layout(const char *line, size_t len) { return layout_after(&layout_now, line, len); }

void format_log_start(const char *head, size_t len, uint64_t resume_at)
{
    layout_now = default_layout();
    if (!format_has_layouts())
        return;
    for (size_t at = 0; at < len;) {
        const char *lf = (const char *)memchr(head + at, '\n', len - at);
        if (lf == nullptr || (uint64_t)(lf - head) + 1 > resume_at)
            break;
        size_t n = (size_t)(lf - head) - at;
        layout_after(&layout_now, head + at, n);
        at += n + 1;
    }
}

// Caddy's client: the text of "client_ip", else of "remote_ip", as the
// line writes it (an escaped one is not looked up ahead).
static int json_peek_host(const char *next, size_t avail, size_t *at, size_t *len)
{
    // Found by its "_", which few keys before it have: memmem costs more.
    static const char tail[] = "_ip\":\"";
    const size_t tail_len = sizeof tail - 1;
    if (avail < 7 + tail_len + 1)
        return 0;
    const char *end = next + avail, *found = nullptr;
    for (const char *p = next + 7; p + tail_len < end; p++) {
        p = (const char *)memchr(p, '_', (size_t)(end - p) - tail_len);
        if (p == nullptr)
            break;
        if (memcmp(p, tail, tail_len) != 0)
            continue;
        if (memcmp(p - 7, "\"client", 7) == 0) {
            found = p + tail_len;
            break;
        }
        if (found == nullptr && memcmp(p - 7, "\"remote", 7) == 0)
            found = p + tail_len;
    }
    if (found == nullptr)
        return 0;
    const char *q = (const char *)memchr(found, '"', (size_t)(end - found));
    if (q == nullptr || memchr(found, '\\', (size_t)(q - found)) != nullptr)
        return 0;
    *at = (size_t)(found - next);
    *len = (size_t)(q - found);
    return 1;
}

int format_peek_host(const char *next, size_t avail, size_t *at, size_t *len)
{
    char sep = ' ';
    int column = -1;
    switch (log_format) {
    case FMT_VHOST_COMBINED:
    case FMT_APACHE:
    case FMT_NGINX: column = format_string_host_column(); break;
    case FMT_W3C:
    case FMT_CLOUDFRONT: column = layout_host_column(layout_now, &sep); break;
    case FMT_ELB: column = layout_host_column(LAYOUT_ELB, &sep); break;
    case FMT_CADDY: return json_peek_host(next, avail, at, len);
    default: break;
    }
    if (column < 0 || (avail > 0 && next[0] == '#'))
        return 0;
    size_t i = 0;
    for (int c = 0; c < column; c++) {
        const char *s = (const char *)memchr(next + i, sep, avail - i);
        if (s == nullptr)
            return 0;
        i = (size_t)(s - next) + 1;
    }
    size_t end = i;
    // up to the separator; the ELB client's port is not part of it
    while (end < avail && next[end] != sep && next[end] != '\n' &&
           !(log_format == FMT_ELB && next[end] == ':'))
        end++;
    if (end == avail || end == i)
        return 0;
    *at = i;
    *len = end - i;
    return 1;
}

// ---------------------------------------------------------------- a line

int parse_line()
{
    if (format_native)
        return parse_record();
    // As for a combined line, a NUL ends the line, and the line feed is not part of it.
    size_t len = strnlen(tmp_buf, tmp_buf_len);
    if (len > 0 && tmp_buf[len - 1] == '\n')
        len--;
    line_fields lf;
    for (span &f : lf.f)  // stores, not a string instruction, for these few bytes
        f = span{nullptr, 0};
    lf.agent_plus = lf.agent_escaped = 0;
    int ok = 0;
    switch (log_format) {
    case FMT_VHOST_COMBINED:
    case FMT_APACHE:
    case FMT_NGINX: ok = match_format_string(tmp_buf, len, &lf); break;
    case FMT_W3C:
    case FMT_CLOUDFRONT: ok = match_columns(tmp_buf, len, line_layout, &lf); break;
    case FMT_ELB: ok = match_columns(tmp_buf, len, LAYOUT_ELB, &lf); break;
    case FMT_CADDY: ok = match_json(tmp_buf, len, &lf); break;
    default: break;
    }
    return ok && fill_record(&lf) ? PARSE_RECORD : PARSE_BAD;
}

// 1 when the record's date has the shape of one: "[dd/Mmm/yyyy:hh:mm:ss".
static int record_dated()
{
    static const char shape[] = "[00/Aaa/0000:00:00:00";
    if (log_len.datetime < sizeof shape - 1)
        return 0;
    for (size_t i = 0; i < sizeof shape - 1; i++) {
        char c = log_rec.datetime[i], s = shape[i];
        int ok = s == '0' ? c >= '0' && c <= '9' : s == 'A' || s == 'a' ? c >= 'A' && c <= 'z' : c == s;
        if (!ok)
            return 0;
    }
    return 1;
}

// Walks the complete lines of bytes[0..len) that are not directives, at most
// max of them (up to the first record, with until_record), parsing each
// silently in the format in force with its layout. Counts the dated records
// (with referrer and agent, when both_quoted); the first line that is none
// goes to failed.
struct line_walk {
    uint64_t lines, records;
    const char *failed;
    size_t failed_len;
    uint64_t failed_number;
};

static void walk_lines(const char *bytes, size_t len, uint64_t max, int both_quoted,
                       int until_record, line_walk *w)
{
    *w = line_walk{};
    int layout = default_layout();
    uint64_t number = 0;
    parse_silent = 1;
    for (size_t at = 0; at < len && w->lines < max;) {
        const char *lf = (const char *)memchr(bytes + at, '\n', len - at);
        if (lf == nullptr)
            break;
        size_t n = (size_t)(lf - bytes) - at;
        const char *line = bytes + at;
        at += n + 1;
        number++;
        if (n > 0 && line[n - 1] == '\r')
            n--;
        int lay = format_has_layouts() ? layout_after(&layout, line, n) : layout;
        if (lay == LAYOUT_DIRECTIVE || (number == 1 && n >= 7 && memcmp(line, "format=", 7) == 0))
            continue;
        w->lines++;
        int record = 0;
        if (n + 1 < LOG_LINE_SIZE) {
            memcpy(buffer, line, n);
            buffer[n] = '\n';
            buffer[n + 1] = '\0';
            buffer_len = n + 1;
            tmp_buf = line;
            tmp_buf_len = n;
            line_layout = lay;
            record = parse_line() == PARSE_RECORD && record_dated() &&
                     (!both_quoted || (log_len.refer > 0 && log_len.agent > 0));
        }
        if (record) {
            w->records++;
            if (until_record)
                break;
        } else if (w->failed == nullptr) {
            w->failed = line;
            w->failed_len = n;
            w->failed_number = number;
        }
    }
    parse_silent = 0;
}

int choose_log_format(const char *bytes, size_t len)
{
    enum { CHOICE_LINES = 20 };
    int best = FMT_COMBINED;
    uint64_t best_records = 0;
    for (const preset &p : presets) {
        set_log_format(p.name);
        line_walk w;
        walk_lines(bytes, len, CHOICE_LINES, p.id == FMT_COMBINED, 0, &w);
        if (w.records > best_records) {
            best = p.id;
            best_records = w.records;
        }
    }
    set_log_format(preset_of(best)->name);
    return best;
}

int probe_log_lines(const char *bytes, size_t len, const char **failed, size_t *failed_len,
                    uint64_t *failed_number)
{
    line_walk w;
    walk_lines(bytes, len, FORMAT_PROBE_LINES, 0, 1, &w);
    if (w.lines == 0 || w.records > 0)
        return 1;
    *failed = w.failed;
    *failed_len = w.failed_len;
    *failed_number = w.failed_number;
    return 0;
}
