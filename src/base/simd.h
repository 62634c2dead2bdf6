// base/simd.h -- whether the record path's vector code is built.
// STATMILL_SSE2: the SSE2 code of the parser and the cleanup (x86 has it
// always); STATMILL_X86: the parser's AVX2 code, chosen at run time by the
// processor. A build with STATMILL_PLAIN defined (cmake -DSTATMILL_PLAIN=ON)
// has neither and runs the plain code that other processors run, so that
// the tests hold it to the same results.
#pragma once

#if defined(__SSE2__) && !defined(STATMILL_PLAIN)
#define STATMILL_SSE2 1
#endif
#if (defined(__x86_64__) || defined(__i386__)) && !defined(STATMILL_PLAIN)
#define STATMILL_X86 1
#endif
