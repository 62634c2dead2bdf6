// input/formats.h -- the log formats: which one the run reads, and a line of
// any of them turned into the parsed record (logrec.h).
//
// The Common and combined formats are read by parse_record as they always
// were. Every other format is read by its own matcher, whose fields fill the
// same record: site, date in the log's time, the request as method, target
// and protocol, response, size, referrer and agent, each cut to its field's
// size with the same warnings, so that the cleanup and the counting that
// follow are the same for every format.
//
// Three kinds of state:
// - the format of the run, set once at start-up (set_log_format, or
//   choose_log_format for "auto") and only read afterwards;
// - the layouts of the formats whose lines say which field is where (the
//   "#Fields:" lines of W3C and CloudFront logs): kept by the one thread that
//   sees the lines in their order (format_log_start, format_line_layout),
//   in a table that only grows, so that a line parsed in another thread
//   names its layout by number;
// - the parse of one line: each thread's own, like log_rec.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/logrec.h"

enum log_format_id {
    FMT_AUTO,
    FMT_CLF,
    FMT_COMBINED,
    FMT_VHOST_COMBINED,
    FMT_W3C,
    FMT_CADDY,
    FMT_ELB,
    FMT_CLOUDFRONT,
    FMT_APACHE,  // a format string in Apache's LogFormat syntax
    FMT_NGINX,   // a format string in nginx's log_format syntax
};

// The format of the run. format_native: 1 while parse_record reads its lines
// as it is (clf, combined; auto before it is chosen).
extern int log_format;
extern int format_native;

// Sets the format from a setting: a preset's name, "auto", or a format string
// (told by "%" or "$"); null is "auto". 0 = set; 1 = no such format, or a
// format string without a time.
int set_log_format(const char *setting);
// The name of the format in force ("combined", or the format string).
const char *log_format_name();
// One line of the format in force, as an example for messages.
const char *log_format_example();
// 1 when the format in force has a virtual host field.
int format_has_vhost();
// 1 when the lines of the format in force may carry "#Fields:" lines.
int format_has_layouts();

// "auto": chooses among the presets from the first lines of a log,
// bytes[0..len), as narrowly as they allow. Returns the format chosen
// (FMT_COMBINED when nothing fits) and sets it.
int choose_log_format(const char *bytes, size_t len);

// The layout in force for a line, for parse_line: set by the thread that
// parses it to what format_line_layout said for it.
extern __thread int line_layout;
enum { LAYOUT_DIRECTIVE = -1 };  // a line that is a directive, not a record
// A log begins: the layout in force goes back to the format's own, or to the
// last "#Fields:" line of head[0..len) before resume_at (the log's first
// bytes, for a log that goes on where a previous run stopped).
void format_log_start(const char *head, size_t len, uint64_t resume_at);
// The layout in force for the next line of the log, line[0..len): a
// "#Fields:" line changes it, and it and any other line beginning with "#"
// give LAYOUT_DIRECTIVE. Only for formats with layouts; in line order.
int format_line_layout(const char *line, size_t len);

// Where the host of the next line lies in next[0..avail), for looking it up
// ahead (in line order): 1 and its place, or 0 when the format does not say.
int format_peek_host(const char *next, size_t avail, size_t *at, size_t *len);

// The virtual host of the record parse_line filled, cut to HOSTNAME_SIZE - 1
// characters, its port taken off; empty when the format has none.
extern __thread char log_vhost[HOSTNAME_SIZE];
extern __thread size_t log_vhost_len;
extern __thread int log_vhost_known;  // 1 when the line has a virtual host field

// Parses the line tmp_buf[0..tmp_buf_len) (already copied into buffer, as
// parse_record wants it) in the format in force, with the layout line_layout:
// PARSE_BAD for a line that is not a record, PARSE_RECORD when log_rec and
// log_len are filled. For every format but the native ones, the agent field
// whole (as the rules read it) is then buffer[log_len.agent_at ..].
enum { PARSE_BAD = 0, PARSE_RECORD = 1 };
int parse_line();
// While set, the thread's parse says nothing (no warnings about cut fields):
// for lines looked at before they are read.
extern __thread int parse_silent;

// Looks at the first lines of a log, bytes[0..len), as parse_line reads them
// in the format in force: 1 when one of the first FORMAT_PROBE_LINES (that
// are not directives) is a record, or there is no complete line; 0 when none
// is: then *failed and *failed_len give the first line that is not one
// (without its line feed) and *failed_number its number among the lines.
enum { FORMAT_PROBE_LINES = 1000 };
int probe_log_lines(const char *bytes, size_t len, const char **failed, size_t *failed_len,
                    uint64_t *failed_number);
