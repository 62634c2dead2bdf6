// record/pipeline.h -- what the threads of the threaded record path share
// (internal to record/: threads.cpp runs the reader and the workers,
// ordered.cpp the main thread's side).
//
// The batches form a ring. Three counters, which only grow, say how far each
// side is: filled (batches the reader has cut), claimed (batches workers
// have taken to parse; each batch says itself when it is parsed) and
// handed_back (batches the main thread has counted, whose messages are
// written, free for the reader again).
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "base/wait.h"
#include "record/batch.h"

enum { WORKERS_MAX = 32, BACKLOG = 6 };

struct pipeline {
    struct log_reader *reader;
    rec_batch **batch;   // batches of them, a ring
    int batches;
    int workers;
    pthread_t reader_thread;
    pthread_t worker_thread[WORKERS_MAX];
    // Each moved by another thread: on lines of their own.
    alignas(64) std::atomic<uint64_t> filled;
    alignas(64) std::atomic<uint64_t> claimed;
    alignas(64) std::atomic<uint64_t> handed_back;
    alignas(64) std::atomic<int> reader_done;  // the reader has cut its last batch (filled is final)
    std::atomic<int> cancel;                   // the main thread stops early: the reader ends
    wait_point at_filled, at_parsed, at_handed_back;
};

extern pipeline pipe_line;

// The main thread's side back at the first batch (ordered.cpp).
void threaded_reset();
// What a worker makes of line i of the batch (threads.cpp): its record, or
// why the line is none, and its messages (in say_into, when set).
void parse_batch_line(rec_batch *b, int i);

inline rec_batch *batch_of(uint64_t number)
{
    return pipe_line.batch[number % (uint64_t)pipe_line.batches];
}
