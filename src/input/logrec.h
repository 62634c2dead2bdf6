// input/logrec.h -- the parsed record and the line buffers.
#pragma once

#include <cstddef>
#include <cstdint>

enum { LOG_LINE_SIZE = 4096 };  // a log line: a read takes at most 4095 characters and a terminator

enum { HOSTNAME_SIZE = 64, DATETIME_SIZE = 29, URL_SIZE = 128, REFER_SIZE = 1024,
       AGENT_SIZE = 64 };

struct log_struct {
    char hostname[HOSTNAME_SIZE];  // client host, at most 63 characters
    char datetime[DATETIME_SIZE];  // "[dd/Mmm/yyyy:hh:mm:ss zone]", at most 28
    char url[URL_SIZE];            // the request with its quotes; cleaned to the URL
    int resp_code;                 // 0 when the record has none
    uint64_t xfer_size;            // bytes sent; 0 for "-" or missing
    char refer[REFER_SIZE];        // the referrer with its quotes
    char agent[AGENT_SIZE];        // the user agent with its quotes
};

// The parsed record, the line buffers and the lengths are each thread's own
// (__thread: a plain thread-local variable, read without a call), so that
// threads may parse lines side by side; the single-threaded path runs in
// the main thread and sees them as plain globals.
extern __thread log_struct log_rec;

// The lengths of log_rec's text fields, as parse_record leaves them and as
// the cleanup then changes them, handed on to the tallies, so that no
// stage measures a field again.
struct log_lengths {
    size_t hostname, datetime, url, refer, agent;
    // The agent field whole, as the line holds it (quotes included, before
    // any cut): agent_whole bytes at buffer + agent_at. The user-agent rules
    // name the agent from this; the field in log_rec is cut to 63.
    size_t agent_at, agent_whole;
};
extern __thread log_lengths log_len;
extern __thread char buffer[LOG_LINE_SIZE];  // the current line, split in place by fmt_logrec
// The current line as read, untouched, for messages: tmp_buf_len bytes, the
// line feed included when the line had one. It points into the reader's
// block and stays valid until the next line is read.
extern __thread const char *tmp_buf;
extern __thread size_t tmp_buf_len;
extern __thread size_t buffer_len;       // characters of the line in buffer (line feed included)

// Splits buffer into fields in place: blanks outside quotes, brackets and
// parentheses become NULs. Stops at the first NUL or at buffer_len.
void fmt_logrec();
// Fills log_rec from buffer; 1 for a record, 0 for a line that is not one.
int parse_record();
// Which vector code finds the line's special characters: 1 for AVX2, 0 for
// SSE2 (or plain code off x86); -1 until the first line, which sets it from
// the CPU. Tests set it to hold both against each other.
extern int parse_avx2;
// 1 when this CPU runs AVX2 code.
int cpu_has_avx2();
// Decodes %-escapes of printable characters in place; returns str (null stays null).
char *unescape(char *str);
// The same for a text of len characters; returns its new length.
size_t unescape_len(char *str, size_t len);
// Value 0..15 of a hexadecimal digit, 0 for any other character.
int from_hex(char c);
