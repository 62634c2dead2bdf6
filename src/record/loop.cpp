// record/loop.cpp -- the record loop: read, count, reject or process each line.
#include "record/loop.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "input/reader.h"
#include "lang/lang.h"
#include "record/process.h"
#include "record/steps.h"
#include "tally/nlist.h"
#include "tally/record_tally.h"

// Echoes log text as "%s" would: up to its first NUL.
static void echo_text(const char *text, size_t len)
{
    say_warning_bytes(text, strnlen(text, len));
}

void drop_oversized_line(log_reader *r, const char *part, size_t len)
{
    say_record(msg_big_rec);
    if (debug_mode) {
        say_warning(":\n");
        echo_text(part, len);
    } else {
        say_warning("\n");
    }
    int dropped = 0;
    while (part[len - 1] != '\n') {
        len = read_part(r, &part);
        if (len == 0)
            break;
        dropped = 1;
        if (debug_mode)
            echo_text(part, len);
    }
    if (dropped && debug_mode)
        say_warning("\n");
    say_record_end();
}

int say_rejected_line(uint64_t line)
{
    if (line == 1 && strncmp(buffer, "format=", 7) == 0) {
        say_progress("%s\n", say_text(msg_ign_nscp));
        return 1;
    }
    say_record(msg_bad_rec);
    if (debug_mode) {
        say_warning(":\n");
        echo_text(tmp_buf, tmp_buf_len);
        say_warning("\n");
    } else {
        say_warning("\n");
    }
    say_record_end();
    return 0;
}

// The logs of the run told to go back in time, by their index.
static uint8_t *logs_told;
static int logs_told_cap;

void say_log_back(int log, const char *name, uint64_t line)
{
    if (log < 0)
        return;
    if (log >= logs_told_cap) {
        int cap = log + 16;
        uint8_t *grown = (uint8_t *)realloc(logs_told, (size_t)cap);
        if (grown == nullptr)
            return;
        memset(grown + logs_told_cap, 0, (size_t)(cap - logs_told_cap));
        logs_told = grown;
        logs_told_cap = cap;
    }
    if (logs_told[log])
        return;
    logs_told[log] = 1;
    say_warning("%s %s, %s %llu\n", say_text(msg_log_back), name, say_text(msg_state_line),
                (unsigned long long)line);
}

void reset_logs_back()
{
    if (logs_told != nullptr)
        memset(logs_told, 0, (size_t)logs_told_cap);
}

enum { LOOK_AHEAD_BYTES = 512 };  // where the host of the next line is looked for

// Hands the host of the line after this one to the tallies to look up
// ahead, when the block holds it: the first field, ended by a blank.
static void look_ahead(const log_reader *r)
{
    const char *next;
    size_t avail = peek_ahead(r, &next, HOSTNAME_SIZE);
    const void *blank = memchr(next, ' ', avail);
    if (blank == nullptr)
        tally_look_ahead(nullptr, 0);
    else
        tally_look_ahead(next, (size_t)((const char *)blank - next));
}

// The same in a format that is not read in place, where the host may be
// another field of the line.
static void look_ahead_in_format(const log_reader *r)
{
    const char *next;
    size_t avail = peek_ahead(r, &next, LOOK_AHEAD_BYTES), at, len;
    if (format_peek_host(next, avail, log_layout(r), &at, &len) && len < HOSTNAME_SIZE)
        tally_look_ahead(next + at, len);
    else
        tally_look_ahead(nullptr, 0);
}

int vhost_refused()
{
    return virtual_hosts != nullptr && log_vhost_known &&
           match_list(virtual_hosts, log_vhost, log_vhost_len) == nullptr;
}

int record_loop(log_reader *r)
{
    const char *part;
    size_t len;
    const int layouts = format_has_layouts();
    while ((len = read_part(r, &part)) > 0) {
        int tick = (++total_rec & 0xFFFF) == 0;
        say_log = log_name(r);  // the lines of merged logs come from any of them
        say_line = log_part_line(r);
        if (len == LOG_LINE_SIZE - 1) {
            drop_oversized_line(r, part, len);
            bad_rec++;
        } else if (layouts && (line_layout = log_part_layout(r)) == LAYOUT_DIRECTIVE) {
            ign_rec++;
        } else {
            tmp_buf = part;
            tmp_buf_len = len;
            memcpy(buffer, part, len);
            buffer[len] = '\0';
            buffer_len = len;
            if (format_native)
                look_ahead(r);
            else
                look_ahead_in_format(r);
            if (parse_line() == PARSE_BAD) {
                if (say_rejected_line(log_line_number(r)))
                    ign_rec++;
                else
                    bad_rec++;
            } else if (vhost_refused()) {
                ign_rec++;
            } else {
                int done = process_record();
                if (done == RECORD_NEW_MONTH)
                    return LOOP_NEW_MONTH;
                if (done == RECORD_EARLIER)
                    note_earlier_record(log_name(r), log_line_number(r));
                if (done == RECORD_EARLIER || done == RECORD_BACK)
                    say_log_back(log_current(r), log_name(r), log_line_number(r));
            }
        }
        if (tick)
            return LOOP_TICK;
    }
    return LOOP_END;
}
