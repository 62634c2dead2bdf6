#!/usr/bin/env bash
# tests/packaging/check_docs.sh -- checks the manual page and the sample configuration.
#
#   check_docs.sh content SOURCE_DIR   every option and keyword documented, in its form
#   check_docs.sh render SOURCE_DIR    the manual pages render without a warning
#
# Exit 0: all good; 1: a check failed (each failure is named); 77: cannot run here.
set -u
mode=$1
man=$2/doc/statmill.1
man_de=$2/doc/de/statmill_de.1
# Every manual page: the English ones, and the German one, in UTF-8.
pages="$man $2/doc/statmill_de.1 $man_de"
conf=$2/doc/statmill.conf.sample
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The program's option string: a letter followed by ':' takes an argument.
optstring="c:dhigpqQvVGHTa:n:o:r:s:t:u:A:C:I:M:R:S:U:L:j:"
# The configuration keywords, in the order of the program's keyword table.
keywords="OutputDir LogFile ReportTitle HostName IgnoreHist Quiet TimeMe Debug HourlyGraph
HourlyStats TopSites TopURLs TopReferrers TopAgents TopCountries HideSite HideURL HideReferrer
HideAgent IndexAlias HTMLHead HTMLPost HTMLTail MangleAgents IgnoreSite IgnoreURL IgnoreReferrer
IgnoreAgent ReallyQuiet GMTTime GroupURL GroupSite GroupReferrer GroupAgent GroupShading
GroupHighlight Incremental GeoDB TopNotFound TopBrowsers TopSystems TopRobots AgentRules Threads"

case $mode in
content)
    # The first line of every entry of the German page.
    de_entries=$(awk 'prev == ".TP" { print } { prev = $0 }' "$man_de")
    # Each option has an entry of its own under OPTIONS: ".B \-X" for a switch,
    # ".BI \-X " with the argument's name for an option that takes one.
    for ((i = 0; i < ${#optstring}; i++)); do
        letter=${optstring:i:1}
        [ "$letter" = ":" ] && continue
        if [ "${optstring:i+1:1}" = ":" ]; then
            grep -Eq "^\.BI \\\\-$letter \"" "$man" || fail "no '.BI \\-$letter \"arg\"' entry in statmill.1"
        else
            grep -Eq "^\.B \\\\-$letter\$" "$man" || fail "no '.B \\-$letter' entry in statmill.1"
        fi
        # The German page has an entry for it too (-v and -V share one).
        grep -Eq "\\\\-$letter( |\"|\$)" <<<"$de_entries" || fail "no entry for -$letter in de/statmill_de.1"
    done
    # Each keyword has an entry in the manual page and a line of its own in the
    # sample, ready to be switched on by removing the '#'.
    for k in $keywords; do
        grep -q "^\.BI $k \"" "$man" || fail "keyword $k has no entry in statmill.1"
        grep -Eq "^#$k[[:blank:]]+[^[:blank:]]" "$conf" || fail "keyword $k has no '#$k value' line in statmill.conf.sample"
    done
    # Nothing else in the sample looks like a keyword line.
    known=" $(echo $keywords) "
    while read -r w; do
        case $known in *" $w "*) ;; *) fail "statmill.conf.sample names '$w', which is no keyword" ;; esac
    done < <(grep -Eo '^#[A-Za-z0-9]+[[:blank:]]' "$conf" | tr -d '#[:blank:]' | sort -u)
    ;;
render)
    command -v groff >/dev/null 2>&1 || { echo "groff is not installed: skipped"; exit 77; }
    for page in $pages; do
        # -k: the page's coding line tells preconv its character set, as man does.
        err=$(groff -k -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
        rc=$?
        [ "$rc" -eq 0 ] || fail "groff exited with $rc on $page"
        [ -z "$err" ] || fail "groff warned on $page: $err"
    done
    # The German page's umlauts arrive as such, not as mojibake.
    groff -k -man -Tutf8 -P-cbou "$man_de" 2>/dev/null | grep -q "veröffentlichen" ||
        fail "de/statmill_de.1 does not render 'veröffentlichen'"
    # No German word is broken at a line's end with English hyphenation rules.
    broken=$(groff -k -man -Tutf8 -P-cbou "$man_de" 2>/dev/null | grep -E -- '(‐|-)$')
    [ -z "$broken" ] || fail "de/statmill_de.1 hyphenates German words: $broken"
    ;;
*)
    echo "usage: check_docs.sh content|render SOURCE_DIR"
    exit 1
    ;;
esac
[ "$failed" -eq 0 ] && echo "ok: $mode"
exit "$failed"
