#!/usr/bin/env bash
# tests/packaging/check_daily_job.sh -- checks the daily job's examples in
# doc/examples: which files statmill-daily hands to statmill for each state of
# the rotation, its errors, real runs over a rotating log of real lines (each
# day's pages and history as one run over the lines so far makes them), and
# (where the tools are installed) shellcheck, systemd-analyze and logrotate
# rotations with the snippet, whose prerotate runs the job.
#
#   check_daily_job.sh SOURCE_DIR STATMILL
#
# Exit 0: all good; 1: a check failed (each failure is named); 77: cannot run here.
set -u
src=$(cd "$1" && pwd)
statmill=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
examples=$src/doc/examples
job=$examples/statmill-daily
failed=0
fail() { echo "FAIL: $*"; failed=1; }
skip() { echo "skipped: $*"; }

[ -f "$job" ] || { echo "FAIL: $job missing"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sh -n "$job" || fail "sh -n statmill-daily"
if command -v shellcheck >/dev/null 2>&1; then
    shellcheck -s sh "$job" || fail "shellcheck statmill-daily"
else
    skip "shellcheck is not installed"
fi

# ---------------------------------------------------------------- what the job hands to statmill

# A stand-in for statmill that notes its directory and arguments, and fails
# with 3 for a configuration named fail.conf.
cat >"$tmp/fake" <<EOF
#!/bin/sh
printf '%s|%s\n' "\$PWD" "\$*" >>"$tmp/calls"
case "\$*" in *fail.conf*) exit 3 ;; esac
exit 0
EOF
chmod 755 "$tmp/fake"

# job_case NAME FILES EXPECT_RC EXPECT_CALLS [CONF_TEXT]: with FILES (names
# under log/, a trailing .gz made with gzip, .bz2 with bzip2) present and one configuration
# conf.d/site.conf, runs the job without arguments and compares its exit code
# and the calls of statmill; in EXPECT_CALLS, @L stands for the log directory
# and @C for the configuration directory (marks that no name mktemp makes can
# hold, so the letters of the temporary directory are never taken for them),
# calls are separated by ';'.
job_case() {
    local name=$1 files=$2 expect_rc=$3 expect=$4
    local conf_text=${5:-"LogFile        $tmp/case/log/access.log"}
    rm -rf "$tmp/case" "$tmp/calls"
    mkdir -p "$tmp/case/log" "$tmp/case/conf.d"
    local f
    for f in $files; do
        case $f in
        *.gz) echo "line" | gzip -c >"$tmp/case/log/$f" ;;
        *.bz2) echo "line" | bzip2 -c >"$tmp/case/log/$f" ;;
        *) echo "line" >"$tmp/case/log/$f" ;;
        esac
    done
    printf '%s\n' "$conf_text" >"$tmp/case/conf.d/site.conf"
    STATMILL="$tmp/fake" STATMILL_CONF_DIR="$tmp/case/conf.d" sh "$job" >"$tmp/out" 2>&1
    local rc=$?
    local calls=
    [ -f "$tmp/calls" ] && calls=$(paste -sd ';' "$tmp/calls")
    expect=${expect//@L/$tmp/case/log}
    expect=${expect//@C/$tmp/case/conf.d}
    [ "$rc" -eq "$expect_rc" ] || fail "$name: exit $rc, not $expect_rc ($(cat "$tmp/out"))"
    [ "$calls" = "$expect" ] || fail "$name: statmill called as '$calls', not '$expect'"
}

q="/|-Q -c @C/site.conf -p"
job_case "no rotation yet" "access.log" 0 "$q @L/access.log"
job_case "rotated once" "access.log access.log.1" 0 "$q @L/access.log.1 @L/access.log"
job_case "rotated, delaycompress" "access.log access.log.1 access.log.2.gz access.log.3.gz" 0 \
    "$q @L/access.log.2.gz @L/access.log.1 @L/access.log"
job_case "rotated and compressed at once" "access.log access.log.1.gz access.log.2.gz" 0 \
    "$q @L/access.log.2.gz @L/access.log.1.gz @L/access.log"
job_case "compressed with bzip2" "access.log access.log.1 access.log.2.bz2 access.log.3.bz2" 0 \
    "$q @L/access.log.2.bz2 @L/access.log.1 @L/access.log"
job_case "rotated, not compressed" "access.log access.log.1 access.log.2" 0 \
    "$q @L/access.log.2 @L/access.log.1 @L/access.log"
job_case "in prerotate: LOG.1 already renamed" "access.log access.log.2.gz access.log.3.gz" 0 \
    "$q @L/access.log.2.gz @L/access.log"
job_case "rotated, no new log yet" "access.log.1" 0 "$q @L/access.log.1"
job_case "no log at all: statmill reports it" "" 0 "$q @L/access.log"
job_case "the last LogFile counts, blanks after it do not" "access.log.1 other.log" 0 "$q @L/other.log" \
    "$(printf 'LogFile %s/case/log/access.log\nLogFile\t%s/case/log/other.log  \n  LogFile /indented/is/skipped' "$tmp" "$tmp")"
job_case "no LogFile" "access.log" 1 "" "OutputDir /tmp"

# Two sites, one failing: both run, and statmill's failure is the job's exit code.
rm -rf "$tmp/case" "$tmp/calls"
mkdir -p "$tmp/case/conf.d"
echo "LogFile /srv/a.log" >"$tmp/case/conf.d/a.conf"
echo "LogFile /srv/fail.log" >"$tmp/case/conf.d/fail.conf"
STATMILL="$tmp/fake" STATMILL_CONF_DIR="$tmp/case/conf.d" sh "$job" >"$tmp/out" 2>&1
rc=$?
[ "$rc" -eq 3 ] || fail "two sites, one failing: exit $rc, not 3"
[ "$(wc -l <"$tmp/calls")" -eq 2 ] || fail "two sites: $(cat "$tmp/calls")"
grep -q "statmill failed with exit code 3 for $tmp/case/conf.d/fail.conf: a page, a graph, the history or the state could not be written" "$tmp/out" ||
    fail "two sites, one failing: said '$(cat "$tmp/out")'"

# Configurations named on the command line, one relative to the caller's directory.
rm -f "$tmp/calls"
(cd "$tmp/case" && STATMILL="$tmp/fake" sh "$job" conf.d/a.conf "$tmp/case/conf.d/a.conf") >"$tmp/out" 2>&1 ||
    fail "named configurations: $(cat "$tmp/out")"
[ "$(paste -sd ';' "$tmp/calls")" = "/|-Q -c $tmp/case/conf.d/a.conf -p /srv/a.log;/|-Q -c $tmp/case/conf.d/a.conf -p /srv/a.log" ] ||
    fail "named configurations: $(cat "$tmp/calls")"

# No configuration: an error, not a silent success. No statmill: nothing to do.
mkdir -p "$tmp/empty"
STATMILL="$tmp/fake" STATMILL_CONF_DIR="$tmp/empty" sh "$job" >"$tmp/out" 2>&1 &&
    fail "no configuration: exit 0"
grep -q "no configuration" "$tmp/out" || fail "no configuration: said '$(cat "$tmp/out")'"
STATMILL="$tmp/no-such-program" STATMILL_CONF_DIR="$tmp/empty" sh "$job" >"$tmp/out" 2>&1 ||
    fail "statmill not installed: exit non-zero"
[ -s "$tmp/out" ] && fail "statmill not installed: said '$(cat "$tmp/out")'"

# ---------------------------------------------------------------- a real run

# The example configuration, pointed at a fixture log and a fresh directory,
# run twice: pages, history and state written, nothing said on a good day.
mkdir -p "$tmp/real/conf.d" "$tmp/real/out" "$tmp/real/log"
cp "$src/tests/fixtures/runs/month.log" "$tmp/real/log/access.log"
sed -e "s#^LogFile .*#LogFile        $tmp/real/log/access.log#" \
    -e "s#^OutputDir .*#OutputDir      $tmp/real/out#" "$examples/daily.conf" >"$tmp/real/conf.d/daily.conf"
for run in 1 2; do
    STATMILL="$statmill" STATMILL_CONF_DIR="$tmp/real/conf.d" sh "$job" >"$tmp/out" 2>&1 ||
        fail "real run $run: exit $? ($(cat "$tmp/out"))"
    [ -s "$tmp/out" ] && fail "real run $run said: $(cat "$tmp/out")"
done
for f in index.html statmill.hist statmill.current; do
    [ -f "$tmp/real/out/$f" ] || fail "real run: no $f"
done

# ---------------------------------------------------------------- real rotations

# The real program and job over tests/fixtures/daily/access.log: 300 real
# lines whose times are out of order (a request is logged when it ends,
# stamped with when it began), written day by day to a log that is rotated
# as logrotate does it. After every run the pages, graphs and history, and
# the month in the state file, must be what one run over all the lines
# written so far makes: nothing lost at a rotation, nothing counted twice.
export SOURCE_DATE_EPOCH=946684800 TZ=UTC
fixture=$src/tests/fixtures/daily/access.log
lines() { sed -n "$1,$2p" "$fixture"; }

# site NAME: a fresh site under $tmp/NAME (log/, out/, conf.d/daily.conf made
# from the example configuration).
site() {
    local d=$tmp/$1
    rm -rf "$d"
    mkdir -p "$d/log" "$d/out" "$d/conf.d"
    sed -e "s#^LogFile .*#LogFile        $d/log/access.log#" \
        -e "s#^OutputDir .*#OutputDir      $d/out#" "$examples/daily.conf" >"$d/conf.d/daily.conf"
}

# job NAME: the job for site NAME with the real program, its output in
# $tmp/out; returns its exit code.
job() {
    STATMILL="$statmill" STATMILL_CONF_DIR="$tmp/$1/conf.d" sh "$job" >"$tmp/out" 2>&1
}

# like_one_run NAME N WHAT: site NAME's output is that of one run over lines 1..N.
like_one_run() {
    local name=$1 n=$2 what=$3 f
    site ref
    lines 1 "$n" >"$tmp/ref/log/access.log"
    job ref || fail "$what: the run over lines 1-$n: $(cat "$tmp/out")"
    for f in $(cd "$tmp/ref/out" && ls); do
        case $f in
        statmill.lock) ;;
        statmill.current)
            # The month only: the [logs] section says where each log stopped.
            cmp -s <(sed '/^\[[a-z]*\]$/,$d' "$tmp/ref/out/$f") <(sed '/^\[[a-z]*\]$/,$d' "$tmp/$name/out/$f") ||
                fail "$what: the month in $f is not that of one run over lines 1-$n" ;;
        *)
            cmp -s "$tmp/ref/out/$f" "$tmp/$name/out/$f" ||
                fail "$what: $f is not that of one run over lines 1-$n" ;;
        esac
    done
}

# good_job NAME N WHAT: the job for site NAME succeeds silently, and its
# output is that of one run over lines 1..N.
good_job() {
    job "$1" || fail "$3: exit $? ($(cat "$tmp/out"))"
    [ -s "$tmp/out" ] && fail "$3 said: $(cat "$tmp/out")"
    like_one_run "$@"
}

# rotate MODE: a rotation of site rot's log by hand, as logrotate makes it:
# LOG.n.gz move up one, LOG.1 is compressed to LOG.2.gz (delaycompress), and
# LOG becomes LOG.1, renamed (MODE create) or copied and emptied in place
# (MODE copytruncate).
rotate() {
    local d=$tmp/rot/log n
    for n in 3 2; do
        [ -f "$d/access.log.$n.gz" ] && mv "$d/access.log.$n.gz" "$d/access.log.$((n + 1)).gz"
    done
    [ -f "$d/access.log.1" ] && gzip -n "$d/access.log.1" && mv "$d/access.log.1.gz" "$d/access.log.2.gz"
    case $1 in
    create) mv "$d/access.log" "$d/access.log.1" ;;
    copytruncate) cp "$d/access.log" "$d/access.log.1" && : >"$d/access.log" ;;
    esac
}

log=$tmp/rot/log/access.log
site rot
lines 1 60 >"$log"
good_job rot 60 "day 1, before any rotation"
lines 61 100 >>"$log"
rotate create
lines 101 130 >>"$log"
good_job rot 130 "day 2, LOG.1 LOG"
good_job rot 130 "day 2, the same run again"
# Day 3: another run holds the output directory; statmill and the job say so.
lines 131 160 >>"$log"
rotate create
lines 161 190 >>"$log"
flock "$tmp/rot/out/statmill.lock" sh -c 'STATMILL="$1" STATMILL_CONF_DIR="$2" sh "$3"' \
    - "$statmill" "$tmp/rot/conf.d" "$job" >"$tmp/out" 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "day 3, output directory locked: exit $rc, not 2"
grep -q "^Error: Another run is using the output directory, nothing done: $tmp/rot/out\$" "$tmp/out" ||
    fail "day 3, output directory locked: statmill did not say so: $(cat "$tmp/out")"
grep -q "^statmill-daily: statmill failed with exit code 2 for $tmp/rot/conf.d/daily.conf: another run was using the output directory" "$tmp/out" ||
    fail "day 3, output directory locked: no failure line from the job: $(cat "$tmp/out")"
like_one_run rot 130 "day 3, output directory locked: nothing written"
# Day 4 makes it up: what day 3 left is in LOG.2.gz now.
lines 191 220 >>"$log"
rotate create
lines 221 250 >>"$log"
good_job rot 250 "day 4, LOG.2.gz LOG.1 LOG after the day that failed"
# Day 5: copytruncate.
lines 251 270 >>"$log"
rotate copytruncate
lines 271 300 >>"$log"
good_job rot 300 "day 5, copytruncate"
good_job rot 300 "day 5, the same run again"
[ "$(ls "$tmp/rot/log" | paste -sd ' ')" = "access.log access.log.1 access.log.2.gz access.log.3.gz access.log.4.gz" ] ||
    fail "rotations by hand left: $(ls "$tmp/rot/log")"

# ---------------------------------------------------------------- systemd units

if command -v systemd-analyze >/dev/null 2>&1; then
    mkdir -p "$tmp/units"
    sed "s#/usr/local/sbin/statmill-daily#$job#" "$examples/statmill.service" >"$tmp/units/statmill.service"
    cp "$examples/statmill.timer" "$tmp/units/"
    out=$(systemd-analyze verify --man=no "$tmp/units/statmill.service" "$tmp/units/statmill.timer" 2>&1) ||
        fail "systemd-analyze verify: $out"
    [ -z "$out" ] || fail "systemd-analyze verify: $out"
else
    skip "systemd-analyze is not installed"
fi

# ---------------------------------------------------------------- logrotate

# lr_conf MODE JOB: the snippet, pointed at the log of site lr and at JOB
# instead of the installed job, with MODE ("create 640", or "copytruncate")
# in place of its create line.
lr_conf() {
    sed -e "s#/var/log/www/access.log#$tmp/lr/log/access.log#" \
        -e "s#/usr/local/sbin/statmill-daily#$2#g" \
        -e "s#create 640 root adm#$1#" "$examples/logrotate" >"$tmp/lr/logrotate.conf"
}
# lr_job PROGRAM: the job as the snippet runs it, with PROGRAM for statmill.
lr_job() {
    printf '#!/bin/sh\nSTATMILL="%s" STATMILL_CONF_DIR="%s" exec sh "%s"\n' \
        "$1" "$tmp/lr/conf.d" "$job" >"$tmp/lr/job"
    chmod 755 "$tmp/lr/job"
}
# lr [WRAPPER...]: one forced rotation of site lr, its output in $tmp/out.
lr() {
    "$@" logrotate -f -s "$tmp/lr/state" "$tmp/lr/logrotate.conf" >"$tmp/out" 2>&1
}

if command -v logrotate >/dev/null 2>&1; then
    # The files the job hands to statmill when logrotate runs it in prerotate,
    # three rotations in a row: logrotate has renamed LOG.1 to LOG.2.gz by
    # then, and the job reads it, so the lines written between the last run
    # and the last rotation are counted.
    site lr
    l=$tmp/lr/log/access.log
    lr_job "$tmp/fake"
    lr_conf "create 640" "$tmp/lr/job"
    rm -f "$tmp/calls"
    for line in a b c; do
        echo "$line" >>"$l"
        lr || fail "logrotate: $(cat "$tmp/out")"
    done
    q="/|-Q -c $tmp/lr/conf.d/daily.conf -p"
    [ "$(paste -sd ';' "$tmp/calls" 2>/dev/null)" = "$q $l;$q $l.2.gz $l;$q $l.2.gz $l" ] ||
        fail "logrotate ran the job, which called: $(cat "$tmp/calls" 2>/dev/null)"
    [ "$(cat "$l.1")" = c ] || fail "logrotate: access.log.1 is not the last log"
    [ "$(gzip -dc "$l.2.gz")" = b ] || fail "logrotate: access.log.2.gz is not the log before"

    # The real job in prerotate, with each kind of rotation: every line is
    # counted once, also around a rotation whose run was refused because
    # another run held the output directory: the rotation goes on, logrotate
    # passes on the job's failure line, and the next run makes the day up.
    for mode in "create 640" copytruncate; do
        site lr
        lr_job "$statmill"
        lr_conf "$mode" "$tmp/lr/job"
        lines 1 50 >"$l"
        good_job lr 50 "$mode: the job before the first rotation"
        lines 51 100 >>"$l"
        lr || fail "$mode, rotation 1: $(cat "$tmp/out")"
        [ -s "$tmp/out" ] && fail "$mode, rotation 1 said: $(cat "$tmp/out")"
        like_one_run lr 100 "$mode, rotation 1"
        lines 101 150 >>"$l"
        lr || fail "$mode, rotation 2: $(cat "$tmp/out")"
        like_one_run lr 150 "$mode, rotation 2, no run since the one before"
        lines 151 200 >>"$l"
        lr flock "$tmp/lr/out/statmill.lock" || fail "$mode, rotation 3, locked: logrotate: $(cat "$tmp/out")"
        grep -q "^statmill-daily: statmill failed with exit code 2 for $tmp/lr/conf.d/daily.conf: " "$tmp/out" ||
            fail "$mode, rotation 3, locked: no failure line from the job: $(cat "$tmp/out")"
        [ "$(lines 151 200)" = "$(cat "$l.1")" ] || fail "$mode, rotation 3, locked: the log was not rotated"
        like_one_run lr 150 "$mode, rotation 3, locked"
        lines 201 250 >>"$l"
        lr || fail "$mode, rotation 4: $(cat "$tmp/out")"
        like_one_run lr 250 "$mode, rotation 4, after the run that was refused"
        lines 251 300 >>"$l"
        good_job lr 300 "$mode: the job after rotation 4"
    done
else
    skip "logrotate is not installed"
fi

[ "$failed" -eq 0 ] && echo "ok: daily job"
exit "$failed"
