// base/banned.h -- the unbounded copies and formats are compile errors in src/.
// The build puts this header in front of every source file of src/ (-include
// in CMakeLists.txt), after the C library headers that declare them, so that
// any use of them in the program's own code is refused. Copy with
// str_copy/str_copy_span (base/text.h), format with snprintf.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#pragma GCC poison sprintf vsprintf strcpy strcat gets
