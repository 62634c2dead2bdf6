#!/usr/bin/env bash
# tests/browser/modern_check.sh BUILD_DIR SOURCE_DIR STATMILL_BIN STATMILL_DE_BIN
# Runs the browser check of the modern pages (modern_check.js) with node,
# the modules scripts/test.sh installs into BUILD_DIR/npm (puppeteer-core and
# axe-core, as tests/browser/package-lock.json pins them) and Chromium (the
# path in STATMILL_CHROMIUM, else chromium on PATH). Without one of them the
# check is skipped (exit 77), unless STATMILL_BROWSER_TESTS=1, which makes
# that a failure. STATMILL_SCREENSHOTS names where its screenshots go.
set -u
build=$1 src=$2
missing() {
    if [ "${STATMILL_BROWSER_TESTS:-}" = 1 ]; then
        echo "FAIL: STATMILL_BROWSER_TESTS=1 but $*"
        exit 1
    fi
    echo "skipped: $*"
    exit 77
}
node=$(command -v node || command -v nodejs || true)
[ -n "$node" ] || missing "node is not installed (Debian package nodejs)"
modules=$build/npm/node_modules
if [ ! -d "$modules/puppeteer-core" ] || [ ! -d "$modules/axe-core" ]; then
    missing "$modules lacks puppeteer-core or axe-core (scripts/test.sh installs them with npm ci when npm is there)"
fi
browser=${STATMILL_CHROMIUM:-$(command -v chromium || true)}
if [ -z "$browser" ] || [ ! -x "$browser" ]; then
    missing "no chromium found (sudo apt-get install -y chromium)"
fi
STATMILL_BIN=$3 STATMILL_DE_BIN=$4 SOURCE_DIR=$src SHARED_DATA_DIR=${STATMILL_SHARED_DATA:-$src/../shared/data} \
    STATMILL_NODE_MODULES=$modules STATMILL_CHROMIUM=$browser SCREENSHOT_DIR=${STATMILL_SCREENSHOTS:-} \
    exec "$node" "$src/tests/browser/modern_check.js"
