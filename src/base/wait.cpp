// base/wait.cpp -- waiting for a counter (see wait.h).
#include "base/wait.h"

#include <sched.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define relax() _mm_pause()
#else
#define relax() ((void)0)
#endif

// About 65 microseconds of looking before sleeping (a pause takes 25 to 33
// ns on the development machine). A sleeper costs the thread that wakes it
// a system call, and on a virtual machine the wake of another processor;
// with the threads' work this even, most waits end within that time.
enum { SPINS = 2000 };

int wait_point_init(wait_point *w)
{
    w->sleepers.store(0);
    if (pthread_mutex_init(&w->lock, nullptr) != 0)
        return 1;
    if (pthread_cond_init(&w->moved, nullptr) != 0) {
        pthread_mutex_destroy(&w->lock);
        return 1;
    }
    return 0;
}

void wait_point_free(wait_point *w)
{
    pthread_cond_destroy(&w->moved);
    pthread_mutex_destroy(&w->lock);
}

static int done_waiting(const std::atomic<uint64_t> *counter, uint64_t want,
                        const std::atomic<int> *stop, uint64_t *now)
{
    *now = counter->load(std::memory_order_acquire);
    return *now >= want || (stop != nullptr && stop->load(std::memory_order_acquire));
}

uint64_t wait_until(wait_point *w, const std::atomic<uint64_t> *counter, uint64_t want,
                    const std::atomic<int> *stop)
{
    uint64_t now;
    for (int i = 0; i < SPINS; i++) {
        if (done_waiting(counter, want, stop, &now))
            return now;
        relax();
    }
    // Counted as a sleeper before the last look. The count and the waker's
    // look at it (wait_wake) are both read-modify-writes of sleepers, so
    // one comes first: either the waker sees the sleeper and wakes it, or
    // the sleeper's last look sees the counter the waker moved before.
    w->sleepers.fetch_add(1);
    pthread_mutex_lock(&w->lock);
    while (!done_waiting(counter, want, stop, &now))
        pthread_cond_wait(&w->moved, &w->lock);
    pthread_mutex_unlock(&w->lock);
    w->sleepers.fetch_sub(1);
    return now;
}

void wait_wake(wait_point *w)
{
    if (w->sleepers.fetch_add(0) == 0)
        return;
    pthread_mutex_lock(&w->lock);
    pthread_cond_broadcast(&w->moved);
    pthread_mutex_unlock(&w->lock);
}

int processors_online()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}
