#!/usr/bin/env bash
# tests/layers/check_layers_test.sh SOURCE_DIR -- the layer check passes on
# the project's src/ and fails on small trees that break its rule.
set -u
top=$1
check=$top/scripts/check_layers.sh
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$top/src" >/dev/null || { echo "FAIL: src/ itself breaks the rule"; status=1; }

# expect_fail NAME: the check must fail on the tree in $work/NAME.
expect_fail() {
    if "$check" "$work/$1" >/dev/null 2>&1; then
        echo "FAIL: $1 passed"
        status=1
    fi
}
tree() {  # tree NAME FILE LINE...: a tree of one file under NAME
    local name=$1 file=$2
    shift 2
    mkdir -p "$work/$name/$(dirname "$file")" "$work/$name/lang" "$work/$name/driver"
    printf '%s\n' "$@" >"$work/$name/$file"
}

tree up tally/hashtab.cpp '#include "tally/hashtab.h"' '#include "record/process.h"'
expect_fail up
tree base_out base/say.h '#include "lang/lang.h"'
expect_fail base_out
tree spaced input/parser.cpp '  #  include "report/page.h"'
expect_fail spaced
tree bare tally/nlist.cpp '#include "nlist.h"'
expect_fail bare
tree new_folder extra/lookup.cpp '#include "base/say.h"'
expect_fail new_folder
tree down record/loop.cpp '#include "input/reader.h"' '#include <cstdio>'
"$check" "$work/down" >/dev/null || { echo "FAIL: an include that points down was refused"; status=1; }

[ $status -eq 0 ] && echo "check_layers: all cases as expected"
exit $status
