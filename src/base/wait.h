// base/wait.h -- threads that wait for a counter another thread moves.
//
// The threaded record path hands work on by counters that only grow (lines
// read, records parsed, operations done). A thread that finds nothing to do
// spins a little, since the counter usually moves within microseconds, then
// sleeps until the thread that moves the counter wakes it. The counters are
// atomics, read and written without a lock; the lock and the condition only
// serve the sleep.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

struct wait_point {
    pthread_mutex_t lock;
    pthread_cond_t moved;
    std::atomic<int> sleepers;  // threads in wait_until that may sleep
};

// 0 = ready, 1 = the system refused (the point cannot be used).
int wait_point_init(wait_point *w);
void wait_point_free(wait_point *w);

// Returns the counter's value once it is at least want (or stop is set,
// when stop is not null).
uint64_t wait_until(wait_point *w, const std::atomic<uint64_t> *counter, uint64_t want,
                    const std::atomic<int> *stop = nullptr);
// Wakes every thread sleeping at the point; call after moving a counter
// (or setting a stop) that they wait for.
void wait_wake(wait_point *w);

// The number of processors this process may run on (its affinity), at least 1.
int processors_online();
