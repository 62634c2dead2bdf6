#!/usr/bin/env bash
# tests/layers/check_banned.sh COMPILER SOURCE_DIR -- with base/banned.h in
# front, as the build puts it before every file of src/, each unbounded copy
# or format fails to compile, while the bounded ones still do.
set -u
cxx=$1 top=$2
compile() {  # compile CODE: 0 when the snippet compiles
    printf '%s\n' "$1" | "$cxx" -std=c++20 -fsyntax-only -include "$top/src/base/banned.h" \
        -I"$top/src" -x c++ - 2>/dev/null
}
status=0
for call in 'sprintf(d, "%d", 1)' 'strcpy(d, "x")' 'strcat(d, "x")' \
            'vsprintf(d, "%d", ap)' 'gets(d)'; do
    if compile "#include <cstdio>
#include <cstring>
#include <cstdarg>
void f(char *d, va_list ap) { (void)ap; $call; }"; then
        echo "FAIL: $call compiles"
        status=1
    fi
done
compile '#include <cstdio>
#include <string>
#include "base/text.h"
void f(char *d, size_t n) { snprintf(d, n, "%d", 1); str_copy(d, n, "x"); }' ||
    { echo "FAIL: snprintf or str_copy is refused"; status=1; }
[ $status -eq 0 ] && echo "check_banned: the unbounded calls are refused"
exit $status
