// fuzz/fuzz_record.cpp -- arbitrary bytes as one log line into the record
// parser, then through the field cleanup at every agent reduction level;
// and the same line as a worker of the threaded record path makes it, which
// must be the record the single-threaded path counts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/settings.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "record/pipeline.h"
#include "record/steps.h"
#include "tally/nlist.h"
#include "tally/parts.h"
#include "tally/record_tally.h"

static const char direct_request[] = "- (Direct Request)";

// A batch of one line, as the reader cuts it.
static rec_batch *one_line_batch(const uint8_t *data, size_t len)
{
    static rec_batch *b = nullptr;
    if (b == nullptr) {
        b = new (calloc(1, sizeof *b)) rec_batch;
        b->raw = (char *)malloc(BATCH_RAW);
        b->text = (char *)malloc(BATCH_TEXT);
    }
    b->n = 1;
    b->first_line = 0;
    memcpy(b->raw, data, len);
    b->raw_len = len;
    b->text_len = 0;
    b->line[0] = batch_line{0, (uint32_t)len, 1, 0, 0, 0};
    return b;
}

static int same_text(const char *a, const char *b) { return strcmp(a, b) == 0; }

// The line through the steps of process_record, then through a worker's.
static void check_worker(const uint8_t *data, size_t len)
{
    mangle_agent = (int)(len % 7);
    memcpy(buffer, data, len);
    buffer[len] = '\0';
    buffer_len = len;
    tmp_buf = (const char *)data;
    tmp_buf_len = len;
    uint8_t kind = LINE_RECORD;
    rec_time t = {};
    static log_struct rec;
    log_lengths lens = {};
    tally_names want = {};
    const char *groups[4] = {};
    int ignored = 0;
    if (!parse_record()) {
        kind = strncmp(buffer, "format=", 7) == 0 ? LINE_HEADER : LINE_BAD;
    } else {
        clean_record(&log_len);
        if (!read_date(log_rec.datetime, log_len.datetime, &t)) {
            kind = LINE_BAD_DATE;
        } else {
            ignored = record_ignored(&log_rec, &log_len);
            tally_names_of(&log_rec, &log_len, &want);
            rec = log_rec;
            lens = log_len;
            log_struct counted = log_rec;  // as tally_record leaves it for the groups
            log_lengths counted_lens = log_len;
            if (want.direct) {
                memcpy(counted.refer, direct_request, sizeof direct_request);
                counted_lens.refer = sizeof direct_request - 1;
            }
            match_groups(&counted, &counted_lens, groups);
        }
    }
    rec_batch *b = one_line_batch(data, len);
    parse_batch_line(b, 0);
    const batch_rec *r = &b->rec[0];
    if (r->kind != kind)
        __builtin_trap();
    if (kind != LINE_RECORD)
        return;
    const tally_names *n = &r->names;
    if (memcmp(&r->time, &t, sizeof t) != 0 || r->ignored != ignored ||
        r->resp_code != rec.resp_code || !same_text(n->host, rec.hostname) ||
        !same_text(n->url, rec.url) || !same_text(n->refer, rec.refer) ||
        !same_text(n->agent, rec.agent) || n->host_len != lens.hostname ||
        n->url_len != lens.url || n->refer_len != lens.refer || n->agent_len != lens.agent ||
        n->h_host != want.h_host || n->h_url != want.h_url || n->h_ref != want.h_ref ||
        n->h_agent != want.h_agent || n->xfer != want.xfer || n->want_url != want.want_url ||
        n->want_ref != want.want_ref || n->want_agent != want.want_agent ||
        n->direct != want.direct || n->is_file != want.is_file ||
        r->agent_names != nullptr)  // the tables of agents are off
        __builtin_trap();
    for (int g = 0; g < 4; g++)
        if (n->group[g] != groups[g])
            __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = 0;
    if (!ready) {
        reset_settings();
        verbose = 0;
        reset_lists();
        add_nlist("index.", &index_alias);
        add_nlist("home.", &index_alias);
        // Lists for the worker's check: the ignore lists and the groups.
        add_nlist("*.example", &ignored_sites);
        add_nlist("/private*", &ignored_urls);
        add_nlist("*.de", &group_sites);
        add_nlist("/img/*", &group_urls);
        add_nlist("-", &group_refs);
        add_nlist("Mozilla", &group_agents);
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
    check_worker(data, len);
    return 0;
}
