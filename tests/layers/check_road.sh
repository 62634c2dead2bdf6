#!/usr/bin/env bash
# tests/layers/check_road.sh SOURCE_DIR -- every function that
# doc/architecture.md names on the road of a record, as `name()`, is defined
# in src/ (a line that starts with its return type and has "name(" in it), so
# the road cannot quietly go stale when a function is renamed or removed.
set -u
top=$1
status=0
for name in $(grep -oE '`[A-Za-z_][A-Za-z0-9_]*\(\)`' "$top/doc/architecture.md" | tr -d '`()' | sort -u); do
    if ! grep -rqE "^[A-Za-z_].*[^A-Za-z0-9_]$name\(" "$top/src" --include='*.cpp' --include='*.h'; then
        echo "doc/architecture.md names $name(), which src/ does not define"
        status=1
    fi
done
[ $status -eq 0 ] && echo "check_road: every function on the road is in src/"
exit $status
