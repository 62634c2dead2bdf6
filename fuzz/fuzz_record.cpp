// fuzz/fuzz_record.cpp -- arbitrary bytes as one log line into the record
// parser, then through the field cleanup at every agent reduction level.
#include <cstdint>
#include <cstring>

#include "driver/cleanup.h"
#include "driver/settings.h"
#include "input/logrec.h"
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
    size_t len = size < LINE_SIZE - 1 ? size : LINE_SIZE - 1;
    memcpy(buffer, data, len);
    buffer[len] = '\0';
    buffer_len = len;
    tmp_buf = (const char *)data;
    tmp_buf_len = len;
    if (parse_record() == 0)
        return 0;
    log_struct saved = log_rec;
    for (int level = 0; level <= 6; level++) {
        log_rec = saved;
        mangle_agent = level;
        field_lens lens = {strlen(log_rec.url), strlen(log_rec.refer), strlen(log_rec.agent)};
        if (lens.url != log_len.url || lens.refer != log_len.refer || lens.agent != log_len.agent)
            __builtin_trap();  // the lengths the parser hands on
        clean_record_lens(&lens);
        if (strlen(log_rec.agent) > 63 || strlen(log_rec.url) >= URL_SIZE ||
            strlen(log_rec.refer) > 255)
            __builtin_trap();
        if (lens.url != strlen(log_rec.url) || lens.refer != strlen(log_rec.refer) ||
            lens.agent != strlen(log_rec.agent))
            __builtin_trap();  // the lengths the record path relies on
    }
    return 0;
}
