#!/usr/bin/env bash
# tests/packaging/check_package.sh -- builds the Debian package from a build
# tree, unpacks it and checks what it holds, that the installed program runs,
# and, where lintian is installed, that Debian's checker passes it.
#
#   check_package.sh CPACK BUILD_DIR SOURCE_DIR HARDENED
#
# HARDENED is ON when the build has every hardening flag (cmake/hardening.cmake);
# then lintian's hardening notes count as failures too.
# Exit 0: all good; 1: a check failed (each failure is named); 77: cannot run
# here.
set -u
cpack=$1 build=$2 src=$3 hardened=${4:-OFF}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for tool in dpkg-deb dpkg-shlibdeps readelf; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A umask that lets the group write, as on many desktops: the package's
# directories must be 755 all the same.
if ! (umask 002 && "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg") >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
debs=("$tmp"/pkg/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .deb, found: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
root=$tmp/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
doc=usr/share/doc/statmill

# ---------------------------------------------------------------- control fields

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = statmill ] || fail "Package is '$(field Package)', not statmill"
for f in Maintainer Description Homepage; do
    [ -n "$(field $f)" ] || fail "no $f"
done
[ "$(field Section)" = web ] || fail "Section is '$(field Section)', not web"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)', not optional"

# Every library the programs need is a Depends, found by dpkg-shlibdeps, which
# gives the C library a version: those they always link, and whatever else
# readelf finds they need (a library the code does not call yet is not linked;
# the C++ library among them, which the programs need only while some code
# calls into it).
depends=", $(field Depends),"
case $depends in *", libc6 (>= "*) ;; *) fail "Depends without a versioned libc6 (no dpkg-shlibdeps?): $depends" ;; esac
for dep in libgd3 zlib1g libbz2-1.0 libloc1 libmaxminddb0 libc6; do
    case $depends in *", $dep,"* | *", $dep ("*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done
for program in statmill statmill_de; do
    for lib in $(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        found=0
        for pkg in $(dpkg -S "*/$lib" 2>/dev/null | sed 's/:.*//; s/,/ /g'); do
            case $depends in *", ${pkg%%:*},"* | *", ${pkg%%:*} ("*) found=1 ;; esac
        done
        [ "$found" -eq 1 ] || fail "$program needs $lib, whose package is not in Depends: $depends"
    done
done
recommends=", $(field Recommends),"
for pkg in libloc-database uap-core; do
    case $recommends in *", $pkg,"* | *", $pkg ("*) ;; *) fail "Recommends lacks $pkg: $recommends" ;; esac
done

# The changelog's latest entry is this version.
top=$(gzip -dc "$root/$doc/changelog.Debian.gz" 2>/dev/null | head -n 1)
case $top in "statmill ($(field Version)) "*) ;; *) fail "changelog.Debian.gz begins '$top', not with version $(field Version)" ;; esac

# ---------------------------------------------------------------- files

# What the package holds: the programs and documentation, nothing in /etc or
# in systemd's or cron's directories, no maintainer scripts: the daily job is
# active only once the operator copies or enables it.
expected="usr/bin/statmill 755
usr/bin/statmill_de 755
$doc/changelog.Debian.gz 644
$doc/copyright 644
$doc/examples/daily.conf 644
$doc/examples/logrotate 644
$doc/examples/statmill-daily 755
$doc/examples/statmill.service 644
$doc/examples/statmill.timer 644
$doc/report.schema.json 644
$doc/statmill.conf.sample 644
usr/share/lintian/overrides/statmill 644
usr/share/man/de/man1/statmill_de.1.gz 644
usr/share/man/man1/statmill.1.gz 644
usr/share/man/man1/statmill_de.1.gz 644"
actual=$(cd "$root" && find . -type f -printf '%P %m\n' | sort)
[ "$actual" = "$expected" ] || fail "files and modes differ from the expected:
$(diff <(echo "$expected") <(echo "$actual"))"
odd_dirs=$(cd "$root" && find . -type d ! -perm 755 -printf '%P %m\n')
[ -z "$odd_dirs" ] && [ -z "$(cd "$root" && find . ! -type f ! -type d)" ] ||
    fail "directories not 755, or links or other files: $odd_dirs"
others=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$others" ] || fail "not owned by root: $others"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's#^\./##' | grep -v '^$' | sort | paste -sd ' ')
[ "$control" = "control md5sums" ] || fail "control archive holds: $control"

# Compressed as gzip -9n makes it (no name, no time, best compression) and
# the same text as the source.
for pair in "usr/share/man/man1/statmill.1.gz doc/statmill.1" \
            "usr/share/man/man1/statmill_de.1.gz doc/statmill_de.1" \
            "usr/share/man/de/man1/statmill_de.1.gz doc/de/statmill_de.1" \
            "$doc/changelog.Debian.gz packaging/debian/changelog"; do
    set -- $pair
    head=$(od -An -tx1 -N9 "$root/$1" | tr -d ' \n')
    [ "$head" = 1f8b08000000000002 ] || fail "$1: gzip header $head, not that of gzip -9n"
    gzip -dc "$root/$1" | cmp -s - "$src/$2" || fail "$1 differs from $2"
done
for pair in "$doc/statmill.conf.sample doc/statmill.conf.sample" \
            "$doc/report.schema.json doc/report.schema.json" \
            "usr/share/lintian/overrides/statmill packaging/debian/lintian-overrides"; do
    set -- $pair
    cmp -s "$root/$1" "$src/$2" || fail "$1 differs from $2"
done
for f in daily.conf logrotate statmill-daily statmill.service statmill.timer; do
    cmp -s "$root/$doc/examples/$f" "$src/doc/examples/$f" || fail "$doc/examples/$f differs from doc/examples/$f"
done

# The copyright file: Debian's machine-readable format, with LICENSE's
# holder and terms.
copyright=$root/$doc/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright: first line is '$(head -n 1 "$copyright")'"
holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
grep -qx "Copyright: $holder" "$copyright" || fail "copyright: no 'Copyright: $holder'"
terms=$(sed '1,/^Copyright (c) /d' "$src/LICENSE" | sed '/./,$!d')
packaged=$(sed '1,/^License: Expat$/d' "$copyright" | sed 's/^ //; s/^\.$//')
[ "$packaged" = "$terms" ] || fail "copyright: the licence terms differ from LICENSE"

# ---------------------------------------------------------------- the installed program

# Run from an empty directory, so no statmill.conf of the caller is read.
mkdir "$tmp/run"
version() {  # version PROGRAM [ARG...]: sets out and rc
    out=$(cd "$tmp/run" && "$@" 2>&1)
    rc=$?
}
version "$root/usr/bin/statmill" -v
banner=$(printf '%s\n' "$out" | head -n 1)
[ "$rc" -eq 1 ] || fail "statmill -v exited $rc, not 1"
case $banner in "Statmill V1.20-11 ("*) ;; *) fail "statmill -v banner is '$banner'" ;; esac

# The package version carries the banner's version and edit level.
v=${banner#Statmill V}
v=${v%% *}
case $(field Version) in "${v%-*}.${v#*-}-"*) ;; *) fail "Version $(field Version) does not match banner V$v" ;; esac

version "$root/usr/bin/statmill_de" -v
[ "$rc" -eq 1 ] || fail "statmill_de -v exited $rc, not 1"
de_banner=$(printf '%s\n' "$out" | head -n 1)
case $de_banner in "Statmill V1.20-11 ("*) ;; *) fail "statmill_de -v banner is '$de_banner'" ;; esac
[ "$de_banner" != "$banner" ] || fail "statmill_de names the same language as statmill: '$banner'"

# Every keyword line of the sample and of the daily job's example, switched
# on, is accepted: a warning about an unknown keyword would come before the
# banner, which -v prints after the -c file.
for conf in statmill.conf.sample examples/daily.conf; do
    sed 's/^#\([A-Za-z]\)/\1/' "$root/$doc/$conf" >"$tmp/run/all.conf"
    version "$root/usr/bin/statmill" -c all.conf -v
    first=$(printf '%s\n' "$out" | head -n 1)
    [ "$first" = "$banner" ] || fail "$conf, switched on, gives: $(printf '%s\n' "$out" | head -n 3)"
done

# ---------------------------------------------------------------- lintian

# No error and no warning; overrides only in the package's own file. With a
# hardened build, the hardening notes and the unneeded sections count too.
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on none --display-info "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err"
    rc=$?
    [ "$rc" -eq 0 ] || fail "lintian exited $rc: $(grep -v 'running with root privileges' "$tmp/lintian.err")"
    bad='^[EW]: |^I: [^ ]+ binary-has-unneeded-section '
    [ "$hardened" = ON ] && bad="$bad|^I: [^ ]+ hardening-"
    if grep -Eq "$bad" "$tmp/lintian"; then
        fail "lintian:
$(cat "$tmp/lintian")"
    else
        cat "$tmp/lintian"
        echo "lintian: no error, no warning"
    fi
else
    echo "lintian is not installed: not checked"
fi

[ "$failed" -eq 0 ] && echo "ok: $(basename "$deb")"
exit "$failed"
