#!/usr/bin/env bash
# Builds statmill and runs it on the bundled sample log, with the tables of
# samples/tables.conf on as well; prints where the report is.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh
cmake -S . -B build-sample -DCMAKE_BUILD_TYPE=Release -DSTATMILL_TESTS=OFF >/dev/null
cmake --build build-sample -j"$(nproc)" >/dev/null
mkdir -p out/sample
rm -f out/sample/statmill.hist out/sample/statmill.current
# -L auto: the countries of the sample's numeric addresses from the location
# database that deps.sh installs (Debian's libloc-database).
build-sample/statmill -i -L auto -c samples/tables.conf -o out/sample samples/access_sample.log
echo
echo "Report: $top/out/sample/index.html"
