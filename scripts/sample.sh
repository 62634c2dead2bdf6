#!/usr/bin/env bash
# Builds statmill and runs it on the bundled sample log, with the tables of
# samples/tables.conf on as well, twice: the classic pages into out/sample/
# and the modern pages with their JSON copy (samples/modern.conf) into
# out/sample-modern/; prints where both reports are.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh
cmake -S . -B build-sample -DCMAKE_BUILD_TYPE=Release -DSTATMILL_TESTS=OFF >/dev/null
cmake --build build-sample -j"$(nproc)" >/dev/null
for out in out/sample out/sample-modern; do
    mkdir -p "$out"
    rm -f "$out/statmill.hist" "$out/statmill.current"
done
# -L auto: the countries of the sample's numeric addresses from the location
# database that deps.sh installs (Debian's libloc-database).
build-sample/statmill -i -L auto -c samples/tables.conf -o out/sample samples/access_sample.log
echo
# The same run in the modern style; its messages were the first run's.
build-sample/statmill -Q -i -L auto -c samples/tables.conf -c samples/modern.conf -o out/sample-modern \
    samples/access_sample.log
echo "Report: $top/out/sample/index.html"
echo "Modern report: $top/out/sample-modern/index.html (with usage_201505.json and index.json)"
