#!/usr/bin/env bash
# Renders the sample report in headless Chromium and checks the screenshots
# (the BrowserReport tests of unit_english), then checks the modern pages
# with puppeteer-core and axe-core (tests/browser/modern_check.sh, which
# also writes the README's screenshots into doc/). A missing browser, node
# or npm is a failure here, not a skip. Needs Debian's chromium, nodejs and
# npm packages:
#   sudo apt-get install -y chromium nodejs npm
# BUILD_DIR selects the build (default: build, built if needed); STATMILL_BIN
# checks another statmill binary; STATMILL_CHROMIUM names another browser.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dir=${BUILD_DIR:-build}
if [ -n "${STATMILL_CHROMIUM:-}" ]; then
    browser=$STATMILL_CHROMIUM
else
    browser=$(command -v chromium || true)
fi
if [ -z "$browser" ] || [ ! -x "$browser" ]; then
    echo "browser_check: no chromium found; install it with: sudo apt-get install -y chromium" >&2
    exit 1
fi
echo "Browser: $("$browser" --version 2>/dev/null || echo "$browser")"
cmake -S . -B "$dir" -DSTATMILL_WERROR=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target unit_english statmill statmill_de
if [ -n "${STATMILL_BIN:-}" ]; then
    STATMILL_BIN=$(cd "$(dirname "$STATMILL_BIN")" && pwd)/$(basename "$STATMILL_BIN")
    export STATMILL_BIN
fi
export STATMILL_BROWSER_TESTS=1
start=$(date +%s)
"$dir/tests/unit_english" --gtest_filter='Browser*'
scripts/browser_modules.sh "$dir"
STATMILL_SCREENSHOTS=${STATMILL_SCREENSHOTS-$top/doc} STATMILL_CHROMIUM=$browser \
    bash tests/browser/modern_check.sh "$dir" "$top" "${STATMILL_BIN:-$dir/statmill}" "$dir/statmill_de"
echo "browser_check: passed in $(( $(date +%s) - start )) s"
