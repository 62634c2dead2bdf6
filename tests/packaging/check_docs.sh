#!/usr/bin/env bash
# tests/packaging/check_docs.sh -- checks the manual pages, the README, the
# usage text and the sample configuration against the program's own tables.
#
#   check_docs.sh content SOURCE_DIR   every option, keyword, exit code and variable documented,
#                                      and the pages of the project's version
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
readme=$2/README.md
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# What the program has, read from its own tables, so a new option, keyword,
# exit code or variable cannot be left out of the documents quietly.
src=$2/src
# The option string: a letter followed by ':' takes an argument.
optstring=$(sed -n 's/.*option_string = "\([^"]*\)".*/\1/p' "$src/driver/run.cpp")
# The configuration keywords, in the order of the keyword table.
keywords=$(sed -n 's/^ *{"\([A-Za-z0-9]*\)", KW_[A-Z_]*[,}].*/\1/p' "$src/config/keywords.cpp" | grep -v '^Undefined$')
# The exit codes (RUN_... = N) and the environment variables read with getenv.
mapfile -t codes < <(sed -n 's/^ *RUN_[A-Z_]* = \([0-9]*\).*/\1/p' "$src/driver/run.h")
mapfile -t variables < <(grep -rhoE 'getenv\("[A-Z_]+"\)' "$src" | sed 's/getenv("\(.*\)")/\1/' | sort -u)
if [ -z "$optstring" ] || [ -z "$keywords" ] || [ ${#codes[@]} -eq 0 ]; then
    echo "FAIL: the option string, keyword table or exit codes were not found in src/"
    exit 1
fi

# documented KIND README_PATTERN SECTION SECTION_DE ITEM...: each ITEM is in the
# README (README_PATTERN with @ for the item) and has a ".B ITEM" entry under
# SECTION of statmill.1 and under SECTION_DE of the German page.
documented() {
    local kind=$1 pattern=$2 section=$3 section_de=$4 item
    shift 4
    for item in "$@"; do
        grep -q "${pattern//@/$item}" "$readme" || fail "$kind $item is not in the README"
        sed -n "/^\.SH $section\$/,/^\.SH/p" "$man" | grep -qx "\.B $item" ||
            fail "$kind $item is not under $section in statmill.1"
        sed -n "/^\.SH $section_de\$/,/^\.SH/p" "$man_de" | grep -qx "\.B $item" ||
            fail "$kind $item is not under $section_de in de/statmill_de.1"
    done
}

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
        # The README's table of options has a row for it (some rows hold several).
        grep -Eq "^\| .*\`-$letter( [a-z]+)?\`" "$readme" || fail "no row for -$letter in the README's options"
        # The usage text of both catalogues has a line for it, but for -V and
        # -M, which it has never named.
        case $letter in V | M) continue ;; esac
        for cat in english german; do
            grep -Eq "^ *\"-$letter " "$src/lang/$cat/catalogue.cpp" ||
                fail "no usage line for -$letter in src/lang/$cat/catalogue.cpp"
        done
    done
    # Each keyword has an entry in the manual page and a line of its own in the
    # sample, ready to be switched on by removing the '#'.
    for k in $keywords; do
        grep -q "^\.BI $k \"" "$man" || fail "keyword $k has no entry in statmill.1"
        grep -Eq "^#${k}[[:blank:]]+[^[:blank:]]" "$conf" || fail "keyword $k has no '#$k value' line in statmill.conf.sample"
    done
    # Each exit code and each environment variable the program reads is in
    # the README and in its section of both manual pages.
    documented "exit code" "^| @ |" "EXIT STATUS" "RÜCKGABEWERT" "${codes[@]}"
    documented "variable" "\`@\`" ENVIRONMENT UMGEBUNG "${variables[@]}"
    # Nothing else in the sample looks like a keyword line.
    known=" $(tr '\n' ' ' <<<"$keywords")"
    while read -r w; do
        case $known in *" $w "*) ;; *) fail "statmill.conf.sample names '$w', which is no keyword" ;; esac
    done < <(grep -Eo '^#[A-Za-z0-9]+[[:blank:]]' "$conf" | tr -d '#[:blank:]' | sort -u)
    # The pages name the version of the project's CMakeLists.txt (1.20.11 is
    # written "1.20\-11" there, as the banner prints it) in their title line
    # and in the banner they show, and no other.
    version=$(sed -n 's/^project(statmill VERSION \([0-9]*\.[0-9]*\)\.\([0-9]*\) .*/\1\\-\2/p' "$2/CMakeLists.txt")
    [ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
    for page in $pages; do
        grep '^\.TH ' "$page" | grep -qF "\"statmill $version\"" ||
            fail "$page: the title line does not name statmill $version"
        grep -qF "Statmill V$version " "$page" || fail "$page: the banner is not that of version $version"
        others=$(grep -o '[Ss]tatmill V*[0-9][0-9.]*\\-[0-9]*' "$page" | sed 's/^[Ss]tatmill V*//' |
            V="$version" awk '$0 != ENVIRON["V"]')
        [ -z "$others" ] || fail "$page names another version: $others"
    done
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
