#!/usr/bin/env bash
# scripts/browser_modules.sh BUILD_DIR -- installs the npm modules of the
# browser check of the modern pages (tests/browser/modern_check.js) into
# BUILD_DIR/npm: puppeteer-core, which drives Debian's chromium, and
# axe-core, which checks the pages, exactly as tests/browser/package-lock.json
# pins them (npm ci). Install scripts are not run and no browser is
# downloaded. Nothing is done when the installed lock file is the same, or
# when npm is not there (the check is then skipped); a failed install is
# reported and leaves the check to be skipped too.
set -u
dir=${1:?usage: browser_modules.sh BUILD_DIR}
top=$(cd "$(dirname "$0")/.." && pwd)
lock=$top/tests/browser/package-lock.json
npm_dir=$dir/npm
command -v npm >/dev/null 2>&1 || {
    echo "browser_modules.sh: npm is not installed; the browser check of the modern pages is skipped" >&2
    exit 0
}
if cmp -s "$lock" "$npm_dir/package-lock.json" && [ -d "$npm_dir/node_modules/puppeteer-core" ]; then
    exit 0
fi
mkdir -p "$npm_dir"
cp "$top/tests/browser/package.json" "$lock" "$npm_dir/"
if ! (cd "$npm_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund \
        --loglevel=error >/dev/null); then
    rm -f "$npm_dir/package-lock.json"  # so that the next run tries again
    echo "browser_modules.sh: npm ci failed in $npm_dir; the browser check of the modern pages is skipped" >&2
fi
exit 0
