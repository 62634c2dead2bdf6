// record/threads.cpp -- the reader and the workers of the threaded record
// path, and its start and end (see threads.h and pipeline.h).
#include "record/threads.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/prefetch.h"
#include "base/say.h"
#include "base/settings.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "input/reader.h"
#include "input/source.h"
#include "record/cleanup.h"
#include "record/kinds.h"
#include "record/pipeline.h"
#include "record/steps.h"
#include "tally/nlist.h"
#include "tally/record_tally.h"

pipeline pipe_line;

static const char direct_request[] = "- (Direct Request)";

// The names of a record take about this many bytes of the batch's text;
// the reader takes the room of the lines this far ahead for writing.
enum { TEXT_AHEAD = 256, RAW_AHEAD = 2048, LINES_AHEAD = 8 };

void plan_threads(int n, int *workers, int *parts)
{
    // With the records' room taken for writing, parsing a line costs a
    // worker about what counting its names costs the parts: measured on the
    // drawn 5,000,000-line log, 4 workers and 4 parts beat 5 and 3 and 3
    // and 5; 3 and 3 beat 4 and 2; 2 and 2 beat 3 and 1. Two threads both
    // parse, and the main thread counts (as fast as 1 and 1).
    int w = n == 2 ? 2 : (n + 1) / 2;
    int k = n - w;
    if (w > WORKERS_MAX)
        w = WORKERS_MAX;
    if (k > TALLY_PARTS_MAX)
        k = TALLY_PARTS_MAX;
    *workers = w < 1 ? 1 : w;
    *parts = k;
}

// ---------------------------------------------------------------- the reader

// The batch to cut next, once the main thread has handed it back; null when
// the main thread stops early.
static rec_batch *take_batch(uint64_t number, uint64_t first_line)
{
    pipeline *p = &pipe_line;
    if (number >= (uint64_t)p->batches) {
        uint64_t want = number - (uint64_t)p->batches + 1;
        if (wait_until(&p->at_handed_back, &p->handed_back, want, &p->cancel) < want)
            return nullptr;
    }
    rec_batch *b = batch_of(number);
    b->number = number;
    b->first_line = first_line;
    b->block.first_key = line_key(b, 0, 0);
    b->n = 0;
    b->raw_len = b->text_len = 0;
    b->starts_log = b->ends_log = b->ends_run = 0;
    b->damaged = b->refused = 0;
    // The workers read the lines' room last; see take_room_ahead.
    load_span_for_writing(b->raw, RAW_AHEAD);
    load_span_for_writing(b->line, LINES_AHEAD * sizeof b->line[0]);
    return b;
}

// The room of the line after line i, which a worker read last (its cache
// lines are shared there), taken for writing ahead of its copy: a few lines
// of the table and RAW_AHEAD bytes of the text.
static void take_room_ahead(rec_batch *b, int i, size_t len)
{
    if (i + LINES_AHEAD < BATCH_LINES)
        load_for_writing(&b->line[i + LINES_AHEAD]);
    size_t from = b->raw_len + RAW_AHEAD;
    size_t end = from + len;
    if (end > BATCH_RAW)
        end = BATCH_RAW;
    if (from < end)
        load_span_for_writing(b->raw + from, end - from);
}

static void hand_to_workers(rec_batch *b, double share)
{
    b->share = share;
    pipe_line.filled.store(b->number + 1, std::memory_order_release);
    wait_wake(&pipe_line.at_filled);
}

// The reads of record_loop and of the driver's read_log, in the same order:
// every step of the logs, every part of a line as read_part gives it. A log
// that begins opens a batch, and one that ends closes one: the lines between
// may be of any log.
static void *read_ahead(void *)
{
    pthread_setname_np(pthread_self(), "statmill-read");
    pipeline *p = &pipe_line;
    log_reader *r = p->reader;
    uint64_t number = 0, line = 0;
    const int layouts = format_has_layouts();
    static log_refusal refusal;
    rec_batch *b = nullptr;
    for (int step; (step = next_log_step(r)) != LOGS_DONE;) {
        if (step == LOG_BEGINS && b != nullptr && (b->n > 0 || b->starts_log)) {
            hand_to_workers(b, log_progress(r));
            b = nullptr;
        }
        if (b == nullptr && (b = take_batch(number++, line)) == nullptr)
            goto stopped;
        if (step == LOG_BEGINS) {
            b->starts_log = 1;
            b->skipped = log_skipped(r);
            b->start = log_start(r);
            b->name = log_name(r);
            if (begin_log_lines(r, &refusal)) {
                b->refused = 1;
                b->failed_number = refusal.number;
                memcpy(b->raw, refusal.line, refusal.len);
                b->raw_len = refusal.len;
            }
            continue;
        }
        if (step == LOG_ENDS) {
            b->ends_log = 1;
            b->ended = log_name(r);
            b->damaged = log_damaged(r);
            hand_to_workers(b, log_progress(r));
            b = nullptr;
            continue;
        }
        const char *part;
        size_t len;
        while ((len = read_part(r, &part)) > 0) {
            if (b->n == BATCH_LINES || b->raw_len > BATCH_BYTES) {
                hand_to_workers(b, log_progress(r));
                if ((b = take_batch(number++, line)) == nullptr)
                    goto stopped;
            }
            int i = b->n++;
            take_room_ahead(b, i, len);
            batch_line *l = &b->line[i];
            l->at = (uint32_t)b->raw_len;
            if (len == LOG_LINE_SIZE - 1) {
                // Its message is made here, where the rest of it is read.
                l->oversized = 1;
                l->len = 0;
                say_into = &b->read_said;
                say_key = line_key(b, i, SAY_STEP_READ);
                say_log = log_name(r);
                say_line = log_part_line(r);
                drop_oversized_line(r, part, len);
                say_into = nullptr;
            } else {
                l->oversized = 0;
                l->len = (uint32_t)len;
                memcpy(b->raw + b->raw_len, part, len);
                b->raw_len += len;
            }
            l->number = log_line_number(r);
            l->log = log_current(r);
            l->layout = (int16_t)(layouts && !l->oversized ? log_part_layout(r) : 0);
            line++;
        }
    }
    if (b == nullptr && (b = take_batch(number++, line)) == nullptr)
        goto stopped;
    b->ends_run = 1;
    hand_to_workers(b, log_progress(r));
stopped:
    p->reader_done.store(1, std::memory_order_release);
    wait_wake(&p->at_filled);
    return nullptr;
}

// ---------------------------------------------------------------- the workers

// A copy of name[0..len) among the batch's names.
static const char *keep_name(rec_batch *b, const char *name, size_t len)
{
    char *at = b->text + b->text_len;
    memcpy(at, name, len);
    at[len] = '\0';
    b->text_len += len + 1;
    return at;
}

static int any_groups()
{
    return group_urls != nullptr || group_sites != nullptr || group_refs != nullptr ||
           group_agents != nullptr;
}

// What process_record does before the record is counted, on the worker's
// own line buffer and record: parse, clean, date; then what the counting
// will need: the ignore lists, the names hashed, the group patterns.
void parse_batch_line(rec_batch *b, int i)
{
    const batch_line *l = &b->line[i];
    batch_rec *r = &b->rec[i];
    if (l->oversized) {
        r->kind = LINE_OVERSIZED;
        return;
    }
    if (l->layout == LAYOUT_DIRECTIVE) {
        r->kind = LINE_HEADER;
        return;
    }
    say_key = line_key(b, i, SAY_STEP_PARSE);
    say_log = log_name_at(pipe_line.reader, l->log);  // merged logs: any log's line
    say_line = l->number;
    const char *text = b->raw + l->at;
    tmp_buf = text;
    tmp_buf_len = l->len;
    memcpy(buffer, text, l->len);
    buffer[l->len] = '\0';
    buffer_len = l->len;
    line_layout = l->layout;
    if (parse_line() == PARSE_BAD) {
        r->kind = say_rejected_line(l->number) ? LINE_HEADER : LINE_BAD;
        return;
    }
    if (vhost_refused()) {
        r->kind = LINE_HEADER;  // counted as ignored, without a word
        return;
    }
    clean_record(&log_len);
    if (!read_date(log_rec.datetime, log_len.datetime, &r->time)) {
        say_bad_date(tmp_buf, tmp_buf_len);
        r->kind = LINE_BAD_DATE;
        return;
    }
    r->kind = LINE_RECORD;
    r->ignored = (uint8_t)record_ignored(&log_rec, &log_len);
    r->resp_code = log_rec.resp_code;
    tally_names_of(&log_rec, &log_len, &r->names);
    r->names.host = keep_name(b, log_rec.hostname, log_len.hostname);
    r->names.url = keep_name(b, log_rec.url, log_len.url);
    r->names.refer = keep_name(b, log_rec.refer, log_len.refer);
    r->names.agent = keep_name(b, log_rec.agent, log_len.agent);
    // The rules name an agent here, in the worker, the first time any
    // worker meets it (from the field whole, as the line holds it, or, for
    // a format that is not read in place, where the parse left it); the
    // main thread then only counts it.
    int failed = 0;
    r->agent_names = nullptr;
    if (!r->ignored) {
        const char *whole = format_native ? text : buffer;
        r->agent_names = kinds_of_record(whole + log_len.agent_at, log_len.agent_whole, &b->spill,
                                         &failed);
    }
    r->agent_failed = (uint8_t)failed;
    if (any_groups()) {
        // The referrer's groups see it renamed, as the tables count it.
        if (r->names.direct) {
            memcpy(log_rec.refer, direct_request, sizeof direct_request);
            log_len.refer = sizeof direct_request - 1;
        }
        match_groups(&log_rec, &log_len, r->names.group);
        for (int k = GROUP_URL; k <= GROUP_AGENT; k++)
            if (r->names.group[k] != nullptr)
                r->names.group_part[k] = (uint8_t)tally_group_part(k, r->names.group[k]);
    }
}

static void *parse_ahead(void *)
{
    pthread_setname_np(pthread_self(), "statmill-parse");
    pipeline *p = &pipe_line;
    for (;;) {
        uint64_t number = p->claimed.fetch_add(1);
        uint64_t have = wait_until(&p->at_filled, &p->filled, number + 1, &p->reader_done);
        if (have <= number) {
            have = p->filled.load(std::memory_order_acquire);  // final now
            if (have <= number)
                break;
        }
        rec_batch *b = batch_of(number);
        say_into = &b->parse_said;
        for (int i = 0; i < b->n; i++) {
            // Every byte a line's work touches lies in another processor's
            // cache: the line, which the reader wrote, and the room of its
            // record and names, which other threads read last. Loaded a few
            // lines ahead (the room for writing), they are here in time.
            if (i + 4 < b->n) {
                load_span_for_writing(&b->rec[i + 4], sizeof b->rec[0]);
                const batch_line *l = &b->line[i + 4];
                load_span(b->raw + l->at, l->len);
                if (b->text_len + 2 * TEXT_AHEAD <= BATCH_TEXT)
                    load_span_for_writing(b->text + b->text_len + TEXT_AHEAD, TEXT_AHEAD);
            }
            parse_batch_line(b, i);
        }
        say_into = nullptr;
        b->parsed.store(number + 1, std::memory_order_release);
        wait_wake(&p->at_parsed);
    }
    return nullptr;
}

// ---------------------------------------------------------------- start and end

static void free_batches()
{
    pipeline *p = &pipe_line;
    for (int i = 0; i < p->batches; i++) {
        rec_batch *b = p->batch[i];
        if (b == nullptr)
            continue;
        free(b->raw);
        free(b->text);
        free_kind_spill(&b->spill);
        say_sink_free(&b->read_said);
        say_sink_free(&b->parse_said);
        say_sink_free(&b->count_said);
        for (say_sink &s : b->part_said)
            say_sink_free(&s);
        b->~rec_batch();
        free(b);
    }
    free(p->batch);
    p->batch = nullptr;
    p->batches = 0;
}

static int make_batches(int n)
{
    pipeline *p = &pipe_line;
    p->batch = (rec_batch **)calloc((size_t)n, sizeof *p->batch);
    if (p->batch == nullptr)
        return 1;
    p->batches = n;
    for (int i = 0; i < n; i++) {
        void *room = calloc(1, sizeof(rec_batch));
        if (room == nullptr)
            return 1;
        rec_batch *b = new (room) rec_batch;
        p->batch[i] = b;
        b->block.names = (const char *)&b->rec[0].names;
        b->block.stride = sizeof b->rec[0];
        b->block.sinks = b->part_said;
        b->block.items = &b->items[0][0];
        b->block.items_cap = 2 * BATCH_LINES;
        b->raw = (char *)malloc(BATCH_RAW);
        b->text = (char *)malloc(format_native ? BATCH_TEXT : BATCH_TEXT_AGENTS);
        if (b->raw == nullptr || b->text == nullptr)
            return 1;
    }
    return 0;
}

static int wait_points_ready;

int threaded_start(log_reader *r, int workers)
{
    pipeline *p = &pipe_line;
    if (workers < 1)
        workers = 1;
    if (workers > WORKERS_MAX)
        workers = WORKERS_MAX;
    if (!wait_points_ready) {
        if (wait_point_init(&p->at_filled) != 0 || wait_point_init(&p->at_parsed) != 0 ||
            wait_point_init(&p->at_handed_back) != 0)
            return 1;
        wait_points_ready = 1;
    }
    p->reader = r;
    p->workers = 0;
    p->filled.store(0);
    p->claimed.store(0);
    p->handed_back.store(0);
    p->reader_done.store(0);
    p->cancel.store(0);
    // Two batches for each worker, the one being counted, those whose
    // counting the parts have not finished, and a few for the reader to cut
    // ahead: enough that the threads seldom wait for one another.
    if (make_batches(2 * workers + BACKLOG + 4) != 0) {
        free_batches();
        return 1;
    }
    // The parsers' choice of vector code, made once before they share it.
    if (parse_avx2 < 0)
        parse_avx2 = cpu_has_avx2();
    probe_prefetchw();
    source_decode_ahead = 1;  // compressed logs decoded beside the reader
    threaded_reset();
    if (pthread_create(&p->reader_thread, nullptr, read_ahead, nullptr) != 0) {
        free_batches();
        source_decode_ahead = 0;
        return 1;
    }
    for (int i = 0; i < workers; i++) {
        if (pthread_create(&p->worker_thread[i], nullptr, parse_ahead, nullptr) != 0)
            break;
        p->workers++;
    }
    if (p->workers == 0) {
        p->cancel.store(1);
        wait_wake(&p->at_handed_back);
        pthread_join(p->reader_thread, nullptr);
        free_batches();
        source_decode_ahead = 0;
        return 1;
    }
    return 0;
}

void threaded_stop()
{
    pipeline *p = &pipe_line;
    p->cancel.store(1, std::memory_order_release);
    wait_wake(&p->at_handed_back);
    pthread_join(p->reader_thread, nullptr);
    for (int i = 0; i < p->workers; i++)
        pthread_join(p->worker_thread[i], nullptr);
    p->workers = 0;
    free_batches();
    source_decode_ahead = 0;
}
