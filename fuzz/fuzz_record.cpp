// fuzz/fuzz_record.cpp -- arbitrary bytes as one log line into the record
// parser, then through the field cleanup at every agent reduction level.
#include <cstdint>
#include <cstring>

#include "base/settings.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "tally/nlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = 0;
    if (!ready) {
        reset_settings();
        verbose = 0;
        reset_lists();
        add_nlist("index.", &index_alias);
        add_nlist("home.", &index_alias);
        ready = 1;
    }
    // The reader hands over at most 4095 characters and a terminator.
    size_t len = size < LOG_LINE_SIZE - 1 ? size : LOG_LINE_SIZE - 1;
    tmp_buf = (const char *)data;
    tmp_buf_len = len;
    // Where the processor has both, the SSE2 and the AVX2 split must agree.
    int paths = cpu_has_avx2() ? 2 : 1;
    int ok[2] = {0, 0};
    log_struct rec[2];
    log_lengths lens_of[2];
    for (int path = 0; path < paths; path++) {
        memcpy(buffer, data, len);  // the walk may have split the line in place
        buffer[len] = '\0';
        buffer_len = len;
        parse_avx2 = path;
        ok[path] = parse_record();
        rec[path] = log_rec;
        lens_of[path] = log_len;
    }
    if (paths == 2 &&
        (ok[0] != ok[1] ||
         (ok[0] && (strcmp(rec[0].hostname, rec[1].hostname) != 0 ||
                    strcmp(rec[0].datetime, rec[1].datetime) != 0 ||
                    strcmp(rec[0].url, rec[1].url) != 0 || strcmp(rec[0].refer, rec[1].refer) != 0 ||
                    strcmp(rec[0].agent, rec[1].agent) != 0 ||
                    rec[0].resp_code != rec[1].resp_code || rec[0].xfer_size != rec[1].xfer_size ||
                    memcmp(&lens_of[0], &lens_of[1], sizeof lens_of[0]) != 0))))
        __builtin_trap();
    if (ok[paths - 1] == 0)
        return 0;
    log_struct saved = log_rec;
    for (int level = 0; level <= 6; level++) {
        log_rec = saved;
        mangle_agent = level;
        log_lengths lens = lens_of[paths - 1];
        if (lens.url != strlen(log_rec.url) || lens.refer != strlen(log_rec.refer) ||
            lens.agent != strlen(log_rec.agent))
            __builtin_trap();  // the lengths the parser hands on
        clean_record(&lens);
        if (strlen(log_rec.agent) > 63 || strlen(log_rec.url) >= URL_SIZE ||
            strlen(log_rec.refer) > 255)
            __builtin_trap();
        if (lens.url != strlen(log_rec.url) || lens.refer != strlen(log_rec.refer) ||
            lens.agent != strlen(log_rec.agent))
            __builtin_trap();  // the lengths the record path relies on
    }
    return 0;
}
