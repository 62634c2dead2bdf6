// base/prefetch.h -- cache lines loaded ahead, for writing or for reading.
//
// The threaded record path writes into buffers that other processors read
// last (a batch's lines, records and names), so their cache lines are
// shared there. A store to such a line has to take it from the others
// first; the stores behind it wait in line, and so does every load of what
// they wrote: the parser's first look at the line a worker has just copied
// waited for the writes of the record before. A plain prefetch brings the
// line in shared and the store still waits; PREFETCHW takes it for writing.
// Processors without it (CPUID 0x80000001, ECX bit 8) get the plain one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/simd.h"

// 1 when the processor has PREFETCHW; set by probe_prefetchw before the
// threads that use it start.
extern int cpu_prefetchw;
void probe_prefetchw();

// Loads the cache line of p for writing (a hint: nothing else changes).
inline void load_for_writing(const void *p)
{
#ifdef STATMILL_X86
    if (cpu_prefetchw) {
        __asm__ volatile("prefetchw %0" : : "m"(*(const char *)p));
        return;
    }
#endif
    __builtin_prefetch(p, 1);
}

// Loads every cache line that [p, p + len) touches (a hint: nothing else
// changes), to read, or with load_span_for_writing to write.
inline void load_span(const void *p, size_t len)
{
    uintptr_t end = (uintptr_t)p + len;
    for (uintptr_t at = (uintptr_t)p & ~(uintptr_t)63; at < end; at += 64)
        __builtin_prefetch((const void *)at);
}

inline void load_span_for_writing(const void *p, size_t len)
{
    uintptr_t end = (uintptr_t)p + len;
    for (uintptr_t at = (uintptr_t)p & ~(uintptr_t)63; at < end; at += 64)
        load_for_writing((const void *)at);
}
