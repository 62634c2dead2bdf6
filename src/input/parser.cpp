// input/parser.cpp -- splitting a log line into the parsed record.
// Exports fmt_logrec() and parse_record(); the escape decoding is in unescape.cpp.
// A line that is not a record is reported by the caller; a field longer than
// its storage is cut here with a warning (none for the agent).
#include <cstring>

#include "driver/say.h"
#include "driver/settings.h"
#include "driver/text.h"
#include "input/logrec.h"
#include "lang/lang.h"

log_struct log_rec;
char buffer[LINE_SIZE];
const char *tmp_buf = "";
size_t tmp_buf_len;
size_t buffer_len;

// End of the line in buffer: the line feed, or the first NUL, or buffer_len.
static size_t line_end;

// Characters that change the walk's state: blank, quote, brackets,
// parentheses, and the terminator that ends it.
struct special_chars {
    unsigned char is[256];
    constexpr special_chars() : is()
    {
        const char *chars = " \"[]()";
        for (int i = 0; chars[i]; i++)
            is[(unsigned char)chars[i]] = 1;
        is[0] = 1;
    }
};
static constexpr special_chars special;

void fmt_logrec()
{
    int in_quote = 0, brackets = 0, parens = 0;
    for (size_t i = 0; i < buffer_len; i++) {
        unsigned char c = (unsigned char)buffer[i];
        if (!special.is[c])
            continue;
        switch (c) {
        case '\0':
            return;
        case '"':
            in_quote = !in_quote;
            break;
        case '[':
            if (!in_quote) brackets++;
            break;
        case ']':
            if (!in_quote && brackets > 0) brackets--;
            break;
        case '(':
            if (!in_quote) parens++;
            break;
        case ')':
            if (!in_quote && parens > 0) parens--;
            break;
        default:  // blank
            if (!in_quote && brackets == 0 && parens == 0)
                buffer[i] = '\0';
            break;
        }
    }
}

// Length of the field that starts at pos: up to its separator or the line's end.
static size_t field_len(size_t pos)
{
    const char *start = buffer + pos;
    const void *nul = memchr(start, '\0', line_end - pos);
    return nul ? (size_t)((const char *)nul - start) : line_end - pos;
}

// Moves pos past the field and, when not at the end of the line, its separator.
static size_t skip_field(size_t pos, size_t len)
{
    pos += len;
    return pos < line_end ? pos + 1 : pos;
}

// Copies the field at *pos into dst (cap bytes); warns with msg when it is cut
// and msg is not null. Moves *pos past the field.
static void copy_field(char *dst, size_t cap, size_t *pos, const char *msg)
{
    size_t len = field_len(*pos);
    if (str_copy_span(dst, cap, buffer + *pos, len) >= cap && msg != nullptr) {
        say_warning("%s", msg);
        if (debug_mode) {
            say_warning(": ");
            say_warning_bytes(buffer + *pos, len);
            say_warning("\n");
        } else {
            say_warning("\n");
        }
    }
    *pos = skip_field(*pos, len);
}

static int is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number at the start of a field, read as atoi reads it (saturated).
static int field_int(size_t pos)
{
    const char *p = buffer + pos, *end = buffer + line_end;
    while (p < end && is_space((unsigned char)*p)) p++;
    int neg = 0;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (v < 10000000000LL) v = v * 10 + (*p - '0');
        p++;
    }
    if (neg) v = -v;
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return (int)v;
}

// The number at the start of a field, read as strtoull reads it (saturated).
static uint64_t field_size(size_t pos)
{
    const char *p = buffer + pos, *end = buffer + line_end;
    while (p < end && is_space((unsigned char)*p)) p++;
    int neg = 0;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    uint64_t v = 0;
    int over = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        uint64_t d = (uint64_t)(*p - '0');
        if (v > (UINT64_MAX - d) / 10) over = 1;
        else v = v * 10 + d;
        p++;
    }
    if (over) return UINT64_MAX;
    return neg ? (uint64_t)0 - v : v;
}

int parse_record()
{
    log_rec.hostname[0] = log_rec.datetime[0] = log_rec.url[0] = '\0';
    log_rec.refer[0] = log_rec.agent[0] = '\0';
    log_rec.resp_code = 0;
    log_rec.xfer_size = 0;

    line_end = strnlen(buffer, buffer_len);
    if (line_end > 0 && buffer[line_end - 1] == '\n')
        line_end--;
    fmt_logrec();

    size_t pos = 0;
    copy_field(log_rec.hostname, sizeof log_rec.hostname, &pos, msg_big_host);
    pos = skip_field(pos, field_len(pos));  // ident
    pos = skip_field(pos, field_len(pos));  // user

    const void *bracket = memchr(buffer + pos, '[', line_end - pos);
    if (bracket == nullptr)
        return 0;
    pos = (size_t)((const char *)bracket - buffer);
    copy_field(log_rec.datetime, sizeof log_rec.datetime, &pos, msg_big_date);
    // strnlen first: a shorter date must not read its fourth character from
    // what an earlier line left behind the terminator.
    if (strnlen(log_rec.datetime, 4) < 4 || log_rec.datetime[0] != '[' ||
        log_rec.datetime[3] != '/' || pos >= line_end)
        return 0;

    copy_field(log_rec.url, sizeof log_rec.url, &pos, msg_big_req);
    if (log_rec.url[0] != '"' || pos >= line_end)
        return 0;

    log_rec.resp_code = field_int(pos);
    pos = skip_field(pos, field_len(pos));

    if (pos < line_end && buffer[pos] != '-')
        log_rec.xfer_size = field_size(pos);
    pos = skip_field(pos, field_len(pos));

    copy_field(log_rec.refer, sizeof log_rec.refer, &pos, msg_big_ref);
    copy_field(log_rec.agent, sizeof log_rec.agent, &pos, nullptr);
    return 1;
}
