// config/read.cpp -- opens a configuration file, hands its lines on, closes it.
// Exports get_config() and read_config_lines(). A file that cannot be read is
// reported; the caller decides whether the run goes on.
#include <cstdio>

#include "base/regular_file.h"
#include "base/say.h"
#include "config/config.h"
#include "lang/lang.h"

// Reads one part of a line into buf: up to cap-1 characters, stopping after
// a line feed (which is not stored). Returns the characters stored, or -1 at
// the end of the stream with nothing read. *ended tells whether the physical
// line ended with this part. A NUL byte is stored like any other; the text
// then ends there for everything that reads buf as a C string.
static long read_part(FILE *fp, char *buf, size_t cap, int *ended)
{
    size_t len = 0;
    int c = EOF;
    *ended = 0;
    while (len + 1 < cap && (c = getc(fp)) != EOF) {
        if (c == '\n') {
            *ended = 1;
            break;
        }
        buf[len++] = (char)c;
    }
    buf[len] = '\0';
    if (c == EOF) {
        *ended = 1;
        if (len == 0)
            return -1;
    }
    return (long)len;
}

int read_config_lines(FILE *fp, const char *fname)
{
    char buf[CONF_PART_SIZE];
    unsigned long lineno = 0;
    int line_done = 1;  // the previous part ended its line, so the next one starts a new line
    int ended;
    while (read_part(fp, buf, sizeof buf, &ended) >= 0) {
        if (line_done)
            lineno++;
        apply_config_line(buf, fname, lineno);
        line_done = ended;
    }
    return ferror(fp) ? 1 : 0;
}

int get_config(const char *fname)
{
    // A FIFO, a directory or a device is a file that cannot be opened, and
    // is told so at once: the run never waits for a writer.
    int why;
    FILE *fp = fopen_regular(fname, READ_LINKS, &why);
    if (fp == nullptr) {
        say_warning("%s %s\n", say_text(msg_bad_conf), fname);
        return 1;
    }
    int failed = read_config_lines(fp, fname);
    if (failed)
        say_warning("%s %s\n", say_text(msg_bad_conf), fname);
    fclose(fp);
    return failed;
}

int config_readable(const char *fname)
{
    int why;
    FILE *fp = fopen_regular(fname, READ_LINKS, &why);
    if (fp == nullptr)
        return 0;
    fclose(fp);
    return 1;
}
