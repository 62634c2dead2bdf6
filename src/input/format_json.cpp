// input/format_json.cpp -- Caddy's JSON access log, one object a line, read
// with simdjson's on-demand parser: "ts" (seconds since 1970, or a date in
// ISO 8601), "request" with "remote_ip" (or "client_ip", which Caddy sets to
// the client behind trusted proxies), "method", "uri", "proto", "host" and
// the "headers" "Referer" and "User-Agent" (lists of which the first value
// counts), "status" and "size". Every other member is passed over.
//
// The strings found are decoded by simdjson into its parser's own buffer;
// the spans point there and stay valid until the thread's next line.
#include <cstring>
#include <string_view>

#include <simdjson.h>

#include "input/format_fields.h"
#include "input/logrec.h"

namespace od = simdjson::ondemand;

// Each parsing thread's parser, and its copy of a line too long to be read in
// the thread's line buffer with the room simdjson reads past the end.
static thread_local od::parser json_parser;
static __thread char json_line[LOG_LINE_SIZE + simdjson::SIMDJSON_PADDING];

static span span_of(std::string_view s) { return span{s.data(), s.size()}; }

// The key's id among names (each with its id), or F_NONE: the key as the
// line writes it (a key with escapes matches none), compared in place.
struct key_name {
    const char *name;
    size_t len;
    field_id id;
};
template <size_t N> static field_id key_id(od::raw_json_string key, const key_name (&names)[N])
{
    const char *k = key.raw();  // the key's first character; its closing quote follows it
    for (const key_name &n : names) {
        if (k[0] != n.name[0])
            continue;
        size_t i = 1;
        while (i < n.len && k[i] == n.name[i])
            i++;
        if (i == n.len && k[i] == '"')
            return n.id;
    }
    return F_NONE;
}

// Names of the top level that are no field of the record.
enum : uint8_t { KEY_REQUEST = F_COUNT, KEY_HEADERS };

// The first string of a header's list (or the header itself when it is a string).
static int first_string(od::value v, std::string_view *s)
{
    od::json_type t;
    if (v.type().get(t))
        return 1;
    if (t == od::json_type::string)
        return v.get_string().get(*s) ? 1 : 0;
    if (t != od::json_type::array)
        return 0;
    od::array a;
    if (v.get_array().get(a))
        return 1;
    for (auto item : a) {
        od::value e;
        if (item.get(e))
            return 1;
        return e.get_string().get(*s) ? 1 : 0;
    }
    return 0;
}

static int read_headers(od::value v, line_fields *lf)
{
    od::object h;
    if (v.get_object().get(h))
        return 1;
    for (auto field : h) {
        static const key_name names[] = {{"Referer", 7, F_REFER}, {"User-Agent", 10, F_AGENT}};
        od::raw_json_string key;
        if (field.key().get(key))
            return 1;
        field_id id = key_id(key, names);
        if (id == F_NONE)
            continue;
        std::string_view s;
        if (first_string(field.value(), &s))
            return 1;
        lf->f[id] = span_of(s);
        if (lf->f[F_REFER].p != nullptr && lf->f[F_AGENT].p != nullptr)
            break;  // the rest (cookies and the like) is not looked at
    }
    return 0;
}

static int read_request(od::value v, line_fields *lf)
{
    od::object req;
    if (v.get_object().get(req))
        return 1;
    for (auto field : req) {
        static const key_name names[] = {
            {"remote_ip", 9, F_HOST}, {"client_ip", 9, F_CLIENT}, {"method", 6, F_METHOD},
            {"uri", 3, F_TARGET},     {"proto", 5, F_PROTO},      {"host", 4, F_VHOST},
            {"headers", 7, (field_id)KEY_HEADERS},
        };
        od::raw_json_string key;
        if (field.key().get(key))
            return 1;
        field_id id = key_id(key, names);
        if (id == (field_id)KEY_HEADERS) {
            if (read_headers(field.value(), lf))
                return 1;
            if (lf->f[F_TARGET].p != nullptr && lf->f[F_METHOD].p != nullptr)
                break;  // what follows (tls) is not looked at
            continue;
        }
        if (id == F_NONE)
            continue;
        std::string_view s;
        if (field.value().get_string().get(s))
            return 1;
        lf->f[id] = span_of(s);
    }
    return 0;
}

// A number as field k of the record: a count, or the seconds of a time.
static void put_number(line_fields *lf, int k, uint64_t n)
{
    lf->number[k] = n;
    lf->numbers = (uint8_t)(lf->numbers | 1 << k);
}

// The time: a number of seconds (its fraction dropped) or a date as text.
static int read_ts(od::value v, line_fields *lf)
{
    od::json_type t;
    if (v.type().get(t))
        return 1;
    if (t == od::json_type::string) {
        std::string_view s;
        if (v.get_string().get(s))
            return 1;
        lf->f[F_TIME_ISO] = span_of(s);
        return 0;
    }
    double d;
    if (v.get_double().get(d))
        return 1;
    if (!(d >= 0 && d < 253402300800.0))
        return 0;  // no time: the line is no record
    put_number(lf, NUMBER_EPOCH, (uint64_t)d);
    return 0;
}

static int read_count(od::value v, line_fields *lf, int k)
{
    uint64_t n;
    if (v.get_uint64().get(n) == simdjson::SUCCESS) {
        put_number(lf, k, n);
        return 0;
    }
    double d;  // written as a fraction, or negative
    if (v.get_double().get(d))
        return 1;
    put_number(lf, k, d > 0 && d < 1.8e19 ? (uint64_t)d : 0);
    return 0;
}

int match_json(const char *line, size_t len, line_fields *lf)
{
    while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t' || line[len - 1] == '\r'))
        len--;
    if (len == 0 || line[0] != '{' || len >= LOG_LINE_SIZE)
        return 0;
    // The line is in the thread's line buffer, as the parse copies it there:
    // read in place when the room after it is enough.
    const char *json = buffer;
    size_t room = sizeof buffer;
    if (len + simdjson::SIMDJSON_PADDING > room) {
        memcpy(json_line, line, len);
        json = json_line;
        room = sizeof json_line;
    }
    od::document doc;
    if (json_parser.iterate(json, len, room).get(doc))
        return 0;
    od::object obj;
    if (doc.get_object().get(obj))
        return 0;
    for (auto field : obj) {
        od::raw_json_string key;
        if (field.key().get(key))
            return 0;
        static const key_name names[] = {{"ts", 2, F_TIME_EPOCH},
                                         {"request", 7, (field_id)KEY_REQUEST},
                                         {"status", 6, F_STATUS},
                                         {"size", 4, F_SIZE}};
        int failed = 0;
        switch ((uint8_t)key_id(key, names)) {
        case F_TIME_EPOCH: failed = read_ts(field.value(), lf); break;
        case KEY_REQUEST: failed = read_request(field.value(), lf); break;
        case F_STATUS: failed = read_count(field.value(), lf, NUMBER_STATUS); break;
        case F_SIZE: failed = read_count(field.value(), lf, NUMBER_SIZE); break;
        default: break;
        }
        if (failed)
            return 0;
        const int counts = 1 << NUMBER_STATUS | 1 << NUMBER_SIZE;
        if ((lf->numbers & counts) == counts && lf->f[F_TARGET].p != nullptr)
            break;  // what follows (the response's headers) is not looked at
    }
    return (lf->numbers & 1 << NUMBER_EPOCH) || lf->f[F_TIME_ISO].n > 0;
}

int json_line_time(const char *line, size_t len, int64_t *t)
{
    static const char key[] = "\"ts\":";
    const size_t key_len = sizeof key - 1;
    const char *end = line + len;
    const char *p = line;
    for (;;) {
        p = (const char *)memmem(p, (size_t)(end - p), key, key_len);
        if (p == nullptr)
            return 0;
        if (p == line || p[-1] != '\\')
            break;
        p += key_len;  // an escaped quote inside a string: not the key
    }
    p += key_len;
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    line_fields lf = {};
    const char *v = p;
    if (p < end && *p == '"') {
        v = ++p;
        while (p < end && *p != '"' && *p != '\\')
            p++;
        if (p == end || *p != '"')
            return 0;
        lf.f[F_TIME_ISO] = span{v, (size_t)(p - v)};
    } else {
        while (p < end && *p >= '0' && *p <= '9')
            p++;
        if (p < end && *p != '.' && *p != ',' && *p != '}' && *p != ' ')
            return 0;  // an exponent, or no number: not looked at here
        lf.f[F_TIME_EPOCH] = span{v, (size_t)(p - v)};  // its fraction dropped
    }
    return time_of_fields(&lf, t);
}
