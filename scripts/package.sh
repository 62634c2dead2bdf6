#!/usr/bin/env bash
# Builds the Debian package from a Release build and prints its path; checks
# it with lintian where lintian is installed. BUILD_DIR selects another build.
#   scripts/package.sh && sudo apt install ./build-release/statmill_*.deb
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh
dir=${BUILD_DIR:-build-release}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSTATMILL_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
rm -f "$dir"/statmill_*.deb
if ! (cd "$dir" && cpack -G DEB >cpack.log 2>&1); then
    cat "$dir/cpack.log" >&2
    exit 1
fi
deb=$(ls "$dir"/statmill_*.deb)
if command -v lintian >/dev/null 2>&1; then
    # lintian prints nothing for a package it passes (but for its note on
    # running as root, left out here).
    rc=0
    out=$(lintian --fail-on error,warning "$deb" 2>&1) || rc=$?
    printf '%s\n' "$out" | grep -v '^running with root privileges' >&2 || true
    [ "$rc" -eq 0 ] || { echo "lintian failed on $deb" >&2; exit 1; }
fi
echo "$deb"
