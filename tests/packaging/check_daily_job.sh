#!/usr/bin/env bash
# tests/packaging/check_daily_job.sh -- checks the daily job's examples in
# doc/examples: which files statmill-daily hands to statmill for each state of
# the rotation, its errors, a real run, and (where the tools are installed)
# shellcheck, systemd-analyze and a logrotate rotation with the snippet.
#
#   check_daily_job.sh SOURCE_DIR STATMILL
#
# Exit 0: all good; 1: a check failed (each failure is named); 77: cannot run here.
set -u
src=$1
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
# under log/, a trailing .gz made with gzip) present and one configuration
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
job_case "rotated, delaycompress" "access.log access.log.1 access.log.2.gz" 0 "$q @L/access.log.1 @L/access.log"
job_case "rotated and compressed at once" "access.log access.log.1.gz" 0 "$q @L/access.log.1.gz @L/access.log"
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
grep -q "statmill failed with exit code 3 for $tmp/case/conf.d/fail.conf" "$tmp/out" ||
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

# The snippet, pointed at a log under $tmp and a stand-in for the job that
# notes the files present when it runs, rotates three times: the job runs
# before each rotation, and the names are the numbered ones the job reads.
if command -v logrotate >/dev/null 2>&1; then
    mkdir -p "$tmp/lr/log"
    cat >"$tmp/lr/job" <<EOF
#!/bin/sh
(cd "$tmp/lr/log" && ls | paste -sd ' ') >>"$tmp/lr/calls"
EOF
    chmod 755 "$tmp/lr/job"
    sed -e "s#/var/log/www/access.log#$tmp/lr/log/access.log#" \
        -e "s#/usr/local/sbin/statmill-daily#$tmp/lr/job#g" \
        -e "s#create 640 root adm#create 640#" "$examples/logrotate" >"$tmp/lr/conf"
    for line in a b c; do
        echo "$line" >>"$tmp/lr/log/access.log"
        logrotate -f -s "$tmp/lr/state" "$tmp/lr/conf" >"$tmp/out" 2>&1 || fail "logrotate: $(cat "$tmp/out")"
    done
    [ "$(paste -sd ';' "$tmp/lr/calls" 2>/dev/null)" = "access.log;access.log access.log.2.gz;access.log access.log.2.gz access.log.3.gz" ] ||
        fail "logrotate ran the job with: $(cat "$tmp/lr/calls" 2>/dev/null)"
    [ "$(cat "$tmp/lr/log/access.log.1")" = c ] || fail "logrotate: access.log.1 is not the last log"
    [ -f "$tmp/lr/log/access.log.2.gz" ] || fail "logrotate: no access.log.2.gz"
else
    skip "logrotate is not installed"
fi

[ "$failed" -eq 0 ] && echo "ok: daily job"
exit "$failed"
