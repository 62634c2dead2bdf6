#!/usr/bin/env bash
# Builds statmill and runs every test (warnings are errors).
# BUILD_DIR and BUILD_TYPE select another build, e.g. the sanitizer one:
#   BUILD_DIR=build-asan BUILD_TYPE=Asan scripts/test.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DSTATMILL_WERROR=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
