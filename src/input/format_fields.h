// input/format_fields.h -- what the matchers of the formats find in a line,
// and the record made from it (internal to input/).
//
// A matcher (format_string.cpp, format_columns.cpp, format_json.cpp) only
// finds where each field of the line lies; fill_record (format_fill.cpp)
// turns those spans into log_rec the way parse_record fills it for a
// combined line, so every format is cut and warned about alike.
#pragma once

#include <cstddef>
#include <cstdint>

// What a field of a line is.
enum field_id : uint8_t {
    F_NONE,       // a field the record does not use
    F_HOST,       // the client: Apache %h, nginx $remote_addr, W3C c-ip
    F_CLIENT,     // the client's address: Apache %a (preferred to %h)
    F_CLIENT_PORT,  // the client as address:port (ELB)
    F_XFF,        // X-Forwarded-For: its first address, when given, is the client
    F_VHOST,      // the virtual host
    F_REQUEST,    // the request line "METHOD target PROTOCOL"
    F_METHOD,
    F_TARGET,     // path and query (nginx $request_uri)
    F_PATH,       // path without query (Apache %U, nginx $uri, W3C cs-uri-stem)
    F_QUERY,      // query, with or without its "?" (Apache %q, nginx $args)
    F_PROTO,
    F_STATUS,
    F_SIZE,
    F_REFER,
    F_AGENT,
    F_TIME_CLF,   // dd/Mmm/yyyy:hh:mm:ss zone, with or without brackets
    F_TIME_ISO,   // yyyy-mm-ddThh:mm:ss[.frac](Z|+hh:mm)
    F_TIME_EPOCH, // seconds since 1970 UTC, with a fraction
    F_DATE,       // yyyy-mm-dd (UTC), with F_TIME
    F_TIME,       // hh:mm:ss (UTC), with F_DATE
    F_COUNT
};

struct span {
    const char *p;
    size_t n;
};

// The fields found in one line; a field not found has n == 0 (taken as "-").
struct line_fields {
    span f[F_COUNT];
    uint8_t agent_plus;     // "+" in the agent is a blank (W3C)
    uint8_t agent_escaped;  // the agent is %-escaped (CloudFront)
};

// Fills log_rec, log_len and log_vhost from the fields. 1 for a record, 0
// when the line has no time. The agent whole goes to buffer[0..].
int fill_record(const line_fields *lf);

// The warning of a field cut to its storage, as parse_record gives it: msg,
// and with debug_mode the whole field text.
void say_cut_field(const char *msg, const char *text, size_t len);

// The matchers: each reads line[0..len) (no line feed) into *lf, 1 when the
// line is of the format. format_string: the compiled format string of the
// run (or of vhost_combined); format_columns: the columns of W3C, CloudFront
// and ELB lines in the layout given; format_json: a Caddy line.
int match_format_string(const char *line, size_t len, line_fields *lf);
int match_columns(const char *line, size_t len, int layout, line_fields *lf);
int match_json(const char *line, size_t len, line_fields *lf);

// Compiles a format string for match_format_string; nginx when dollar is
// set, else Apache. 0 = compiled, 1 = it gives no time. Writes the example
// line of the format into example (cap bytes).
int compile_format_string(const char *setting, int dollar, char *example, size_t cap);
// 1 when the compiled format string has a virtual host.
int format_string_has_vhost();
// How many blanks stand before the host field when all fields before it are
// single words, or -1 (no host field, or the client is another field): for
// looking the next line's host up ahead.
int format_string_host_column();

// The column layouts (format_columns.cpp). The layout of a "#Fields:" line
// text[0..len) (after the colon): its number, new or the same as before.
int layout_of_fields(const char *text, size_t len, char sep);
// The built-in layouts: the fields a format's lines have before any
// "#Fields:" line says otherwise.
enum { LAYOUT_IIS = 0, LAYOUT_CLOUDFRONT = 1, LAYOUT_ELB = 2 };
void reset_layouts();
// The column of the layout's host (c-ip, or the ELB client), or -1; *sep is
// the layout's separator.
int layout_host_column(int layout, char *sep);
