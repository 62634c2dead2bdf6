#!/usr/bin/env bash
# Builds statmill and runs every test (warnings are errors).
# BUILD_DIR and BUILD_TYPE select another build, e.g. the sanitizer one:
#   BUILD_DIR=build-asan BUILD_TYPE=Asan scripts/test.sh
# With npm there, the modules of the browser check of the modern pages
# (puppeteer-core and axe-core, pinned by tests/browser/package-lock.json)
# are installed into BUILD_DIR/npm first; the check writes the README's
# screenshots into doc/ (STATMILL_SCREENSHOTS names another folder, or
# none when empty).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DSTATMILL_WERROR=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
scripts/browser_modules.sh "$dir"
export STATMILL_SCREENSHOTS=${STATMILL_SCREENSHOTS-$top/doc}
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
