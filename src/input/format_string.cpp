// input/format_string.cpp -- a format string in Apache's LogFormat syntax
// ("%h %l %u %t \"%r\" %>s %b") or nginx's log_format syntax ("$remote_addr
// - $remote_user [$time_local] \"$request\" ..."): compiled once into fields,
// each with the literal text that follows it, and matched against a line.
//
// A field runs to the first place where the text after it follows; a field
// between double quotes may hold blanks and escaped quotes (\"), a field
// outside quotes holds no blank unless it is one of those that always do
// (the date of nginx's $time_local, Apache's %t in its brackets). A field
// followed directly by a query (%U%q) ends at the "?". Directives the record
// does not use are passed over as opaque fields.
#include <cstring>

#include "base/text.h"
#include "input/format_fields.h"

enum { FORMAT_FIELDS_MAX = 64, LITERAL_MAX = 64 };

struct format_field {
    field_id id;
    uint8_t words;      // may hold blanks
    uint8_t bracketed;  // Apache's %t: "[...]"
    char after[LITERAL_MAX];
    size_t after_len;   // the literal text after the field (0: none)
};

static char lead[LITERAL_MAX];  // the literal text before the first field
static size_t lead_len;
static format_field fields[FORMAT_FIELDS_MAX];
static int field_count;

struct directive {
    const char *name;  // Apache: the letter, or "{Header}i"; nginx: the variable
    field_id id;
    uint8_t words;
    const char *example;
};

static const char ex_agent[] = "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0";
static const char ex_refer[] = "https://www.example.com/start.html";

static const directive apache_directives[] = {
    {"h", F_HOST, 0, "203.0.113.9"},
    {"a", F_CLIENT, 0, "203.0.113.9"},
    {"l", F_NONE, 0, "-"},
    {"u", F_NONE, 0, "-"},
    {"t", F_TIME_CLF, 1, "[10/Oct/2023:13:55:36 +0200]"},
    {"r", F_REQUEST, 1, "GET /index.html HTTP/1.1"},
    {"s", F_STATUS, 0, "200"},
    {"b", F_SIZE, 0, "2326"},
    {"O", F_SIZE, 0, "2326"},
    {"B", F_SIZE, 0, "2326"},
    {"{Referer}i", F_REFER, 1, ex_refer},
    {"{User-Agent}i", F_AGENT, 1, ex_agent},
    {"v", F_VHOST, 0, "www.example.com"},
    {"V", F_VHOST, 0, "www.example.com"},
    {"p", F_NONE, 0, "443"},
    {"D", F_NONE, 0, "1520"},
    {"T", F_NONE, 0, "0"},
    {"{X-Forwarded-For}i", F_XFF, 1, "-"},
    {"m", F_METHOD, 0, "GET"},
    {"U", F_PATH, 0, "/index.html"},
    {"q", F_QUERY, 0, ""},
    {"H", F_PROTO, 0, "HTTP/1.1"},
};

static const directive nginx_directives[] = {
    {"remote_addr", F_HOST, 0, "203.0.113.9"},
    {"remote_user", F_NONE, 0, "-"},
    {"time_local", F_TIME_CLF, 1, "10/Oct/2023:13:55:36 +0200"},
    {"time_iso8601", F_TIME_ISO, 0, "2023-10-10T13:55:36+02:00"},
    {"msec", F_TIME_EPOCH, 0, "1696938936.123"},
    {"request", F_REQUEST, 1, "GET /index.html HTTP/1.1"},
    {"request_method", F_METHOD, 0, "GET"},
    {"request_uri", F_TARGET, 0, "/index.html"},
    {"uri", F_PATH, 0, "/index.html"},
    {"args", F_QUERY, 0, ""},
    {"query_string", F_QUERY, 0, ""},
    {"server_protocol", F_PROTO, 0, "HTTP/1.1"},
    {"status", F_STATUS, 0, "200"},
    {"body_bytes_sent", F_SIZE, 0, "2326"},
    {"bytes_sent", F_SIZE, 0, "2326"},
    {"http_referer", F_REFER, 1, ex_refer},
    {"http_user_agent", F_AGENT, 1, ex_agent},
    {"host", F_VHOST, 0, "www.example.com"},
    {"server_name", F_VHOST, 0, "www.example.com"},
    {"request_time", F_NONE, 0, "0.005"},
    {"http_x_forwarded_for", F_XFF, 1, "-"},
};

static int same_name(const char *a, size_t n, const char *b, int any_case)
{
    if (strlen(b) != n)
        return 0;
    for (size_t i = 0; i < n; i++) {
        char x = a[i], y = b[i];
        if (any_case) {
            x = (char)(x >= 'A' && x <= 'Z' ? x + 32 : x);
            y = (char)(y >= 'A' && y <= 'Z' ? y + 32 : y);
        }
        if (x != y)
            return 0;
    }
    return 1;
}

static const directive opaque = {"", F_NONE, 0, "-"};

// The directive of name[0..n): Apache's header names in any case.
static const directive *find_directive(const char *name, size_t n, int dollar)
{
    const directive *table = dollar ? nginx_directives : apache_directives;
    size_t count = dollar ? sizeof nginx_directives / sizeof nginx_directives[0]
                          : sizeof apache_directives / sizeof apache_directives[0];
    for (size_t i = 0; i < count; i++)
        if (same_name(name, n, table[i].name, !dollar && name[0] == '{'))
            return &table[i];
    return &opaque;
}

// The format as written in a configuration: Apache's in double quotes with
// \" inside (a nickname after it is dropped), nginx's in single quotes,
// perhaps in several pieces. Writes the text meant into out.
static void unquote_format(const char *setting, int dollar, char *out, size_t cap)
{
    size_t n = 0;
    const char *p = setting;
    char quote = dollar ? '\'' : '"';
    int quoted = *p == quote;
    while (*p != '\0' && n + 1 < cap) {
        if (quoted && *p == quote) {
            // a piece begins or ends; between pieces only blanks
            p++;
            while (*p != '\0' && *p != quote) {
                if (*p == '\\' && p[1] != '\0') {
                    char c = p[1];
                    out[n++] = c == 't' ? '\t' : c;
                    p += 2;
                } else {
                    out[n++] = *p++;
                }
                if (n + 1 >= cap)
                    break;
            }
            if (*p == quote)
                p++;
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
                p++;
            if (*p != quote || !dollar)
                break;
            continue;
        }
        if (*p == '\\' && p[1] == '"') {
            out[n++] = '"';
            p += 2;
        } else {
            out[n++] = *p++;
        }
    }
    out[n] = '\0';
}

// Appends to the literal being collected: the lead before the first field,
// or the text after the last one.
static void add_literal(char c)
{
    if (field_count == 0) {
        if (lead_len + 1 < LITERAL_MAX)
            lead[lead_len++] = c;
        return;
    }
    format_field *f = &fields[field_count - 1];
    if (f->after_len + 1 < LITERAL_MAX)
        f->after[f->after_len++] = c;
}

static void add_field(const directive *d, char *example, size_t cap, size_t *ex_len)
{
    if (field_count == FORMAT_FIELDS_MAX)
        return;
    format_field *f = &fields[field_count++];
    *f = format_field{};
    f->id = d->id;
    f->words = d->words;
    f->bracketed = d->id == F_TIME_CLF && d->example[0] == '[';
    size_t n = strlen(d->example);
    if (*ex_len + n < cap) {
        memcpy(example + *ex_len, d->example, n);
        *ex_len += n;
    }
}

int compile_format_string(const char *setting, int dollar, char *example, size_t cap)
{
    char text[1024];
    unquote_format(setting, dollar, text, sizeof text);
    lead_len = 0;
    field_count = 0;
    size_t ex_len = 0;
    int has_time = 0;
    for (const char *p = text; *p != '\0';) {
        const char *name = nullptr;
        size_t n = 0;
        if (!dollar && *p == '%' && p[1] == '%') {
            p += 2;
            add_literal('%');
            if (ex_len + 1 < cap)
                example[ex_len++] = '%';
            continue;
        }
        if (!dollar && *p == '%' && p[1] != '\0') {
            p++;
            while (*p == '<' || *p == '>' || *p == '!' || *p == ',' || (*p >= '0' && *p <= '9'))
                p++;
            name = p;
            if (*p == '{') {
                const char *close = strchr(p, '}');
                if (close == nullptr || close[1] == '\0')
                    break;
                p = close + 2;
            } else if (*p != '\0') {
                p++;
            }
            n = (size_t)(p - name);
        } else if (dollar && *p == '$' &&
                   (p[1] == '{' || p[1] == '_' || (p[1] >= 'a' && p[1] <= 'z') ||
                    (p[1] >= 'A' && p[1] <= 'Z') || (p[1] >= '0' && p[1] <= '9'))) {
            p++;
            int braced = *p == '{';
            p += braced;
            name = p;
            while (*p == '_' || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                   (*p >= '0' && *p <= '9'))
                p++;
            n = (size_t)(p - name);
            if (braced && *p == '}')
                p++;
        }
        if (name == nullptr) {
            add_literal(*p);
            if (ex_len + 1 < cap)
                example[ex_len++] = *p;
            p++;
            continue;
        }
        const directive *d = find_directive(name, n, dollar);
        has_time |= d->id == F_TIME_CLF || d->id == F_TIME_ISO || d->id == F_TIME_EPOCH;
        add_field(d, example, cap, &ex_len);
    }
    example[ex_len < cap ? ex_len : cap - 1] = '\0';
    return has_time ? 0 : 1;
}

int format_string_host_column()
{
    // The client is %a when there is one, else %h; with X-Forwarded-For it
    // may be another field of each line.
    field_id client = F_HOST;
    for (int i = 0; i < field_count; i++) {
        if (fields[i].id == F_XFF)
            return -1;
        if (fields[i].id == F_CLIENT)
            client = F_CLIENT;
    }
    int column = 0;
    for (int i = 0; i < field_count; i++) {
        const format_field *f = &fields[i];
        if (f->id == client)
            return lead_len == 0 ? column : -1;
        // fields before it: no blanks in them, each ended by one blank or glued on
        if (f->words || f->bracketed || f->after_len > 1 ||
            (f->after_len == 1 && f->after[0] != ' ' && f->after[0] != ':'))
            return -1;
        column += f->after_len == 1 && f->after[0] == ' ';
    }
    return -1;
}

int format_string_has_vhost()
{
    for (int i = 0; i < field_count; i++)
        if (fields[i].id == F_VHOST)
            return 1;
    return 0;
}

// 1 when the quote at line[i] is escaped by an odd number of backslashes.
static int escaped(const char *line, size_t from, size_t i)
{
    size_t k = 0;
    while (i > from + k && line[i - k - 1] == '\\')
        k++;
    return k & 1;
}

// Where field f, starting at pos, ends: the first place where its literal
// follows, or len + 1 when there is none.
static size_t field_end(const char *line, size_t len, size_t pos, const format_field *f,
                        int quoted, const format_field *next)
{
    const size_t none = len + 1;
    if (f->bracketed && pos < len && line[pos] == '[') {
        const char *close = (const char *)memchr(line + pos, ']', len - pos);
        if (close == nullptr)
            return none;
        size_t end = (size_t)(close - line) + 1;
        return end + f->after_len <= len && memcmp(line + end, f->after, f->after_len) == 0 ? end
                                                                                           : none;
    }
    int words = f->words || quoted;
    if (f->after_len == 0) {
        size_t end = pos;
        if (next == nullptr || next->id == F_QUERY)
            while (end < len && (words || line[end] != ' ') &&
                   !(next != nullptr && line[end] == '?'))
                end++;
        return end;
    }
    const char first = f->after[0];
    if (!words) {
        // A word, mostly short: looked at byte by byte up to its literal; a
        // blank before it ends the match.
        for (size_t i = pos; i < len; i++) {
            if (line[i] == first) {
                size_t k = 1;
                while (k < f->after_len && i + k < len && line[i + k] == f->after[k])
                    k++;
                if (k == f->after_len)
                    return i;
            }
            if (line[i] == ' ')
                return none;
        }
        return none;
    }
    const size_t limit = len;
    for (size_t i = pos; i + f->after_len <= len && i <= limit;) {
        const char *hit = (const char *)memchr(line + i, first, len - i);
        if (hit == nullptr)
            return none;
        size_t at = (size_t)(hit - line);
        if (at > limit || at + f->after_len > len)
            return none;
        size_t k = 1;  // the literal is mostly a character or two: no call for them
        while (k < f->after_len && hit[k] == f->after[k])
            k++;
        if (k == f->after_len && !(quoted && escaped(line, pos, at)))
            return at;
        i = at + 1;
    }
    return none;
}

int match_format_string(const char *line, size_t len, line_fields *lf)
{
    if (lead_len > len || memcmp(line, lead, lead_len) != 0)
        return 0;
    size_t pos = lead_len;
    for (int i = 0; i < field_count; i++) {
        const format_field *f = &fields[i];
        const char *before = i == 0 ? lead : fields[i - 1].after;
        size_t before_len = i == 0 ? lead_len : fields[i - 1].after_len;
        int quoted = before_len > 0 && before[before_len - 1] == '"' && f->after_len > 0 &&
                     f->after[0] == '"';
        const format_field *next = i + 1 < field_count ? &fields[i + 1] : nullptr;
        size_t end = field_end(line, len, pos, f, quoted, next);
        size_t after = f->after_len;
        if (end > len && quoted && next == nullptr)
            end = len, after = 0;  // its closing quote missing: the rest of the line, as in a combined line
        if (end > len)
            return 0;
        if (f->id != F_NONE)
            lf->f[f->id] = span{line + pos, end - pos};
        pos = end + after;
    }
    return 1;
}
