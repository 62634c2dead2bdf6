// persist/state_logs.cpp -- the state file's [logs] section: where each log
// stopped (base/log_positions.h), one line a log, newest first (every log
// this run read, then the newest LOG_POSITIONS_KEPT of the others):
//
//   fingerprint fp_len bytes lines check check_len name
//
// fingerprint and check as 16 hexadecimal digits, the lengths and counts in
// decimal, and the log's name as the rest of the line (control characters
// written as '?'); the name is for people and is never compared.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/log_positions.h"
#include "persist/fields.h"
#include "persist/state_sections.h"

void write_logs_section(FILE *fp)
{
    int others = 0;
    for (int i = 0; i < log_position_count; i++) {
        const log_position &p = log_positions[i];
        if (!p.this_run && others++ == LOG_POSITIONS_KEPT)
            break;  // the older ones are of logs that no run named for long
        char name[LOG_NAME_SIZE];
        size_t n = strnlen(p.name, sizeof name - 1);
        for (size_t k = 0; k < n; k++)
            name[k] = (unsigned char)p.name[k] < 0x20 || p.name[k] == 0x7f ? '?' : p.name[k];
        name[n] = '\0';
        fprintf(fp, "%016llx %lu %llu %llu %016llx %lu %s\n", (unsigned long long)p.fingerprint,
                (unsigned long)p.fp_len, (unsigned long long)p.bytes,
                (unsigned long long)p.lines, (unsigned long long)p.check,
                (unsigned long)p.check_len, name);
    }
}

// Sixteen lower-case hexadecimal digits and a blank at *s. 0 = read.
static int scan_hex16(const char **s, uint64_t *out)
{
    uint64_t v = 0;
    for (int i = 0; i < 16; i++) {
        char c = (*s)[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return 1;
        v = v << 4 | (uint64_t)d;
    }
    if ((*s)[16] != ' ')
        return 1;
    *s += 17;
    *out = v;
    return 0;
}

int read_logs_line(const char *line)
{
    log_position p = {};
    long long fp_len, bytes, lines, check_len;
    const char *s = line;
    // No line ended yet is a position too: a run that stopped inside a long
    // first line, which the server was still writing.
    if (scan_hex16(&s, &p.fingerprint) != 0 ||
        scan_count_field(&s, 1, LOG_HEAD_MAX, &fp_len) != 0 ||
        scan_count_field(&s, 1, INT64_MAX, &bytes) != 0 ||
        scan_count_field(&s, 0, bytes, &lines) != 0 || scan_hex16(&s, &p.check) != 0 ||
        scan_count_field(&s, 1, LOG_HEAD_MAX, &check_len) != 0)
        return 1;
    if (fp_len > bytes || check_len > bytes || strlen(s) >= sizeof p.name)
        return 1;
    p.fp_len = (uint32_t)fp_len;
    p.bytes = (uint64_t)bytes;
    p.lines = (uint64_t)lines;
    p.check_len = (uint32_t)check_len;
    snprintf(p.name, sizeof p.name, "%s", s);
    return add_log_position(&p);
}

void clear_logs_section() { clear_log_positions(); }
