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

// Each parsing thread's parser, its copy of the line with the room simdjson
// reads past the end, and the numbers found, as text.
static thread_local od::parser json_parser;
static __thread char json_line[LOG_LINE_SIZE + simdjson::SIMDJSON_PADDING];
enum { NUMBER_SIZE = 32 };
static __thread char json_ts[NUMBER_SIZE], json_status[NUMBER_SIZE], json_size[NUMBER_SIZE];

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

// A number as text in out; its span.
static span number_text(char *out, uint64_t v)
{
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (size_t i = 0; i < n; i++)
        out[i] = digits[n - 1 - i];
    return span{out, n};
}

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
    lf->f[F_TIME_EPOCH] = number_text(json_ts, (uint64_t)d);
    return 0;
}

static int read_count(od::value v, char *out, span *to)
{
    uint64_t n;
    if (v.get_uint64().get(n) == simdjson::SUCCESS) {
        *to = number_text(out, n);
        return 0;
    }
    double d;  // written as a fraction, or negative
    if (v.get_double().get(d))
        return 1;
    *to = number_text(out, d > 0 && d < 1.8e19 ? (uint64_t)d : 0);
    return 0;
}

int match_json(const char *line, size_t len, line_fields *lf)
{
    while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t' || line[len - 1] == '\r'))
        len--;
    if (len == 0 || line[0] != '{' || len >= LOG_LINE_SIZE)
        return 0;
    memcpy(json_line, line, len);
    memset(json_line + len, 0, simdjson::SIMDJSON_PADDING);
    od::document doc;
    if (json_parser.iterate(json_line, len, sizeof json_line).get(doc))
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
        case F_STATUS: failed = read_count(field.value(), json_status, &lf->f[F_STATUS]); break;
        case F_SIZE: failed = read_count(field.value(), json_size, &lf->f[F_SIZE]); break;
        default: break;
        }
        if (failed)
            return 0;
        if (lf->f[F_STATUS].p != nullptr && lf->f[F_SIZE].p != nullptr &&
            lf->f[F_TARGET].p != nullptr)
            break;  // what follows (the response's headers) is not looked at
    }
    return lf->f[F_TIME_EPOCH].n > 0 || lf->f[F_TIME_ISO].n > 0;
}
