// record/ordered.cpp -- the main thread's side of the threaded record path:
// the records counted in log order, and what was said about them written
// out in that order (see threads.h).
//
// A batch is counted here, its tally operations handed to the parts, and it
// waits (at most BACKLOG of them) until the parts have counted it too; then
// what the reader, the worker, this thread and the parts said about its
// lines is written, merged by key, and the batch goes back to the reader.
#include "record/threads.h"

#include "base/say.h"
#include "base/settings.h"
#include "input/reader.h"
#include "record/agent_kinds.h"
#include "record/kinds.h"
#include "record/loop.h"
#include "record/pipeline.h"
#include "record/process.h"
#include "record/steps.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/kinds.h"
#include "tally/parts.h"
#include "tally/record_tally.h"

// Kept apart from what other threads use (see LINE_APART).
LINE_APART static uint64_t at_batch;  // the batch being counted
LINE_APART static int at_line;        // its next line
static int start_told, end_told;      // its log's start and end passed to the driver
static uint64_t written;              // batches written out and handed back
static log_event event;
static int waiting_line;              // the record of a new month, while the month closes
static int block_begun;               // the current batch is the parts' current block
static int kinds_on;                  // a table of kinds (tally/kinds.h) is counted

void threaded_reset()
{
    at_batch = 0;
    at_line = 0;
    start_told = end_told = 0;
    written = 0;
    block_begun = 0;
    kinds_on = ntop_notfound != 0 || ntop_browsers != 0 || ntop_systems != 0 || ntop_robots != 0;
    event = log_event{};
}

// Writes out what was said about the batch's lines, keys below limit.
static void say_batch(rec_batch *b, uint64_t limit)
{
    say_sink *sinks[3 + TALLY_PARTS_MAX] = {&b->read_said, &b->parse_said, &b->count_said};
    for (int p = 0; p < TALLY_PARTS_MAX; p++)
        sinks[3 + p] = &b->part_said[p];
    say_sinks_flush(sinks, 3 + TALLY_PARTS_MAX, limit);
}

static void hand_back(rec_batch *b)
{
    say_batch(b, UINT64_MAX);
    free_kind_spill(&b->spill);  // its records are counted
    written++;
    pipe_line.handed_back.store(written, std::memory_order_release);
    wait_wake(&pipe_line.at_handed_back);
    (void)b;
}

// The batches the parts have counted, written and handed back; waiting for
// the parts while more than most are behind.
static void hand_back_counted(uint64_t most)
{
    while (written < at_batch) {
        rec_batch *b = batch_of(written);
        if (tally_threads != 0) {
            if (at_batch - written > most)
                tally_block_wait(&b->block);
            else if (!tally_block_counted(&b->block))
                return;
        }
        hand_back(b);
    }
}

// Everything said about the lines before line i of the current batch, and
// about line i before step, written out; the parts have counted all.
static void say_until(int i, int step)
{
    tally_sync();
    hand_back_counted(0);
    rec_batch *b = batch_of(at_batch);
    say_batch(b, line_key(b, i, step));
}

// The batch being counted, once its worker is done; the parts' block.
static rec_batch *current_batch()
{
    rec_batch *b = batch_of(at_batch);
    if (b->parsed.load(std::memory_order_acquire) < at_batch + 1) {
        tally_publish();  // the parts go on meanwhile
        wait_until(&pipe_line.at_parsed, &b->parsed, at_batch + 1);
    }
    if (!block_begun && tally_threads != 0) {
        tally_block_begin(&b->block);
        block_begun = 1;
    }
    return b;
}

// The counting of a record once the time has moved to it, as count_record
// of process.cpp does it.
static void count_batch_record(rec_batch *b, int i)
{
    const batch_rec *r = &b->rec[i];
    if (r->ignored) {
        ign_rec++;
        return;
    }
    response[resp_row(r->resp_code)].count++;
    const tally_names *n = &r->names;
    uint64_t key = line_key(b, i, 0);
    if (tally_threads != 0)
        tally_block_count(i);  // the parts count its names and groups
    else
        tally_send(n, key);
    if (kinds_on) {
        say_key = key + SAY_STEP_KINDS;
        kinds_record k = {n->url, n->refer, n->url_len, n->refer_len, r->resp_code, n->xfer};
        count_kinds_of(&k, n->agent, r->agent_names, r->agent_failed);
    }
    count_counters(&r->time, n->xfer, n->is_file);
    if (tally_threads == 0)
        tally_send_groups(n, key);
}

// A line as process_record and the record loop take it.
static int count_line(rec_batch *b, int i)
{
    batch_rec *r = &b->rec[i];
    switch (r->kind) {
    case LINE_RECORD:
        break;
    case LINE_HEADER:
        ign_rec++;
        return RECORD_DONE;
    default:
        bad_rec++;
        return RECORD_DONE;
    }
    good_rec = 1;
    if (check_dup && seen_before(&r->time)) {
        ign_rec++;
        return RECORD_DONE;
    }
    int step = advance_time(&r->time);
    switch (step) {
    case TIME_NEW_MONTH:
        return RECORD_NEW_MONTH;
    case TIME_EARLIER:
        ign_rec++;
        note_earlier_record(log_name_at(pipe_line.reader, b->line[i].log), b->line[i].number);
        break;
    default:
        count_batch_record(b, i);
        break;
    }
    if (step == TIME_EARLIER || step == TIME_BACK) {
        say_key = line_key(b, i, SAY_STEPS - 1);  // after all else said about the line
        say_log_back(b->line[i].log, log_name_at(pipe_line.reader, b->line[i].log),
                     b->line[i].number);
    }
    return RECORD_DONE;
}

int threaded_loop()
{
    for (;;) {
        rec_batch *b = current_batch();
        if (b->starts_log && !start_told) {
            start_told = 1;
            say_until(0, 0);
            event = log_event{b->name, b->skipped, b->start, 0, b->refused, b->raw,
                              b->raw_len, b->failed_number};
            return LOOP_LOG_START;
        }
        say_into = &b->count_said;
        while (at_line < b->n) {
            int i = at_line++;
            int tick = (++total_rec & 0xFFFF) == 0;
            if (count_line(b, i) == RECORD_NEW_MONTH) {
                say_into = nullptr;
                waiting_line = i;
                say_until(i, SAY_STEP_SITE);
                return LOOP_NEW_MONTH;
            }
            if (tick) {
                say_into = nullptr;
                return LOOP_TICK;
            }
        }
        say_into = nullptr;
        if (b->ends_log && !end_told) {
            end_told = 1;
            say_until(b->n, 0);
            event.name = b->ended;
            event.damaged = b->damaged;
            return LOOP_LOG_END;
        }
        if (b->ends_run) {
            say_until(b->n, 0);
            return LOOP_END;
        }
        if (block_begun)
            tally_block_end();
        block_begun = 0;
        at_batch++;
        at_line = 0;
        start_told = end_told = 0;
        hand_back_counted(BACKLOG);
    }
}

void threaded_count_waiting()
{
    rec_batch *b = batch_of(at_batch);
    const batch_rec *r = &b->rec[waiting_line];
    begin_new_month(&r->time);
    say_into = &b->count_said;
    count_batch_record(b, waiting_line);
    say_into = nullptr;
}

const log_event *threaded_event() { return &event; }

double threaded_share() { return batch_of(at_batch)->share; }

void threaded_say_all() { say_until(at_line, 0); }
