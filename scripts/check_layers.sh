#!/usr/bin/env bash
# scripts/check_layers.sh [SRC_DIR] -- fails when a folder of src/ includes a
# header of a folder it may not include: the includes point down the layers.
#
# The table below is the rule (doc/architecture.md draws it): each folder of
# src/, and the folders whose headers it may include besides its own. A new
# folder is one more row; a folder without a row, an include without a folder
# and an include of a folder without a row are failures too.
set -u
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

declare -A may_include=(
    [lang]=""
    [base]=""
    [tally]="base lang input"
    [input]="base lang"
    [agents]="base"
    [geo]="base"
    [config]="base lang tally"
    [persist]="base lang tally"
    [graphs]="base lang persist"
    [record]="base lang input tally agents"
    [report]="base lang tally persist graphs geo"
    [driver]="base lang tally input agents geo config persist graphs record report"
)

bad=0
fail() { echo "check_layers: $*" >&2; bad=1; }

cd "$src" || { echo "check_layers: no folder $src" >&2; exit 2; }
for dir in */; do
    dir=${dir%/}
    [ -n "${may_include[$dir]+set}" ] || fail "src/$dir has no row in the table of scripts/check_layers.sh"
done

# Every quoted include: file, line, header path.
while IFS=: read -r file line text; do
    from=${file%%/*}
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    case $header in
    */*) to=${header%%/*} ;;
    *) fail "src/$file:$line includes \"$header\" without its folder"; continue ;;
    esac
    [ "$to" = "$from" ] && continue
    if [ -z "${may_include[$to]+set}" ]; then
        fail "src/$file:$line includes \"$header\": no folder $to in the table"
        continue
    fi
    case " ${may_include[$from]:-} " in
    *" $to "*) ;;
    *) fail "src/$file:$line: $from/ may not include $to/ (\"$header\")" ;;
    esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' .  | sed 's#^\./##')

[ $bad -eq 0 ] && echo "check_layers: every include of src/ points down"
exit $bad
