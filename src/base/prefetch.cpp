// base/prefetch.cpp -- whether the processor loads lines for writing (see prefetch.h).
#include "base/prefetch.h"

#ifdef STATMILL_X86
#include <cpuid.h>
#endif

int cpu_prefetchw;

void probe_prefetchw()
{
#ifdef STATMILL_X86
    unsigned a, b, c, d;
    cpu_prefetchw = __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 8)) != 0;
#endif
}
