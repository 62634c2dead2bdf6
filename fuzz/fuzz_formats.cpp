// fuzz/fuzz_formats.cpp -- arbitrary bytes as the lines of a log in every
// format that is not read in place: the first byte chooses the format, the
// rest are lines, each read in the layout its "#Fields:" lines give, as the
// record loop reads them. Every field of the record must stay within its
// storage, terminated, with the length the record says.
#include <cstdint>
#include <cstring>

#include "base/settings.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "record/steps.h"
#include "tally/nlist.h"

static const char *const formats[] = {
    "vhost_combined",
    "w3c",
    "caddy",
    "elb",
    "cloudfront",
    "%h \"%{X-Forwarded-For}i\" %l %u %t \"%r\" %>s %b \"%{Referer}i\" \"%{User-Agent}i\" %D",
    "%v %a %l %u %t \"%m %U%q %H\" %>s %B \"%{Referer}i\" \"%{User-agent}i\" %D",
    ("$time_iso8601 $remote_addr $host \"$request\" $status $body_bytes_sent \"$http_referer\" "
     "\"$http_user_agent\" $request_time"),
    "$msec $remote_addr [$time_local] \"$request_method $uri?$args $server_protocol\" $status",
};
enum { FORMATS = sizeof formats / sizeof formats[0] };

static void check_field(const char *field, size_t cap, size_t len)
{
    size_t n = strnlen(field, cap);
    if (n == cap || n != len)
        __builtin_trap();
}

static void read_line(const char *line, size_t len)
{
    if (format_has_layouts()) {
        line_layout = format_line_layout(line, len);
        if (line_layout == LAYOUT_DIRECTIVE)
            return;
    }
    memcpy(buffer, line, len);
    buffer[len] = '\0';
    buffer_len = len;
    tmp_buf = line;
    tmp_buf_len = len;
    if (parse_line() != PARSE_RECORD)
        return;
    check_field(log_rec.hostname, sizeof log_rec.hostname, log_len.hostname);
    check_field(log_rec.datetime, sizeof log_rec.datetime, log_len.datetime);
    check_field(log_rec.url, sizeof log_rec.url, log_len.url);
    check_field(log_rec.refer, sizeof log_rec.refer, log_len.refer);
    check_field(log_rec.agent, sizeof log_rec.agent, log_len.agent);
    check_field(log_vhost, sizeof log_vhost, log_vhost_len);
    if (log_len.agent_at + log_len.agent_whole >= LOG_LINE_SIZE)
        __builtin_trap();
    clean_record(&log_len);
    rec_time t;
    read_date(log_rec.datetime, log_len.datetime, &t);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = 0;
    if (!ready) {
        reset_settings();
        verbose = 0;
        reset_lists();
        add_nlist("index.", &index_alias);
        ready = 1;
    }
    if (size == 0)
        return 0;
    if (set_log_format(formats[data[0] % FORMATS]) != 0)
        __builtin_trap();
    format_log_start(nullptr, 0, 0);
    const char *text = (const char *)data + 1;
    size_t left = size - 1;
    // Lines as the reader hands them out: at most 4095 characters, the line
    // feed included when it was reached.
    while (left > 0) {
        const char *lf = (const char *)memchr(text, '\n', left);
        size_t len = lf != nullptr ? (size_t)(lf - text) + 1 : left;
        if (len > LOG_LINE_SIZE - 1)
            len = LOG_LINE_SIZE - 1;
        read_line(text, len);
        text += len;
        left -= len;
    }
    set_log_format(nullptr);
    return 0;
}
