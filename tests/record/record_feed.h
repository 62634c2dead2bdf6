// tests/record/record_feed.h -- feeds log lines through the parser and the
// record processing the way the record loop does, for tests that read the
// month's counters and tables right after.
#pragma once

#include <unistd.h>

#include <cstring>
#include <string>

#include "base/say.h"
#include "base/settings.h"
#include "driver/reset.h"
#include "driver/run.h"
#include "input/logrec.h"
#include "record/process.h"
#include "support/run_program.h"
#include "support/tables.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"

// Built-in settings, empty lists with the default alias, no current month,
// zeroed counters and empty tables; quiet unless a test says otherwise.
inline void start_records()
{
    // A month close writes the month's page and graphs: into a scratch
    // folder of this test process, never into the build tree.
    static temp_dir scratch;
    static int entered = chdir(scratch.path.c_str());
    (void)entered;
    reset_settings();
    reset_lists();
    reset_run();
    add_nlist("index.", &index_alias);
    verbose = 0;
}

// Puts a line into the line buffer the way the record loop does.
inline void load_line(const std::string &line)
{
    size_t len = line.size() < LOG_LINE_SIZE - 1 ? line.size() : LOG_LINE_SIZE - 1;
    memcpy(buffer, line.data(), len);
    buffer[len] = '\0';
    buffer_len = len;
    tmp_buf = line.data();
    tmp_buf_len = len;
}

// One line: counted, parsed, processed. Returns 0 when the parser rejects it.
inline int feed_line(const std::string &line)
{
    load_line(line);
    total_rec++;
    say_log = "test.log";  // where its messages say it stands, as the record loop sets it
    say_line = total_rec;
    if (parse_record() == 0) {
        bad_rec++;
        return 0;
    }
    int done = process_record();
    if (done == RECORD_NEW_MONTH) {  // as the program's read_log does
        month_close();
        count_waiting_record();
    } else if (done == RECORD_EARLIER) {
        note_earlier_record("fed", total_rec);
    }
    return 1;
}

// A combined-format line from its parts; date is "dd/Mmm/yyyy:hh:mm:ss".
inline std::string log_line(const std::string &host, const std::string &date,
                            const std::string &path, const std::string &code,
                            const std::string &size, const std::string &tail = "")
{
    return host + " - - [" + date + " +0000] \"GET " + path + " HTTP/1.0\" " + code + " " + size +
           (tail.empty() ? "" : " " + tail) + "\n";
}
