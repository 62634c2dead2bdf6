#!/usr/bin/env bash
# tests/packaging/check_package.sh -- builds the Debian package from a build
# tree, unpacks it and checks what it holds and that the installed program runs.
#
#   check_package.sh CPACK BUILD_DIR SOURCE_DIR
#
# Exit 0: all good; 1: a check failed (each failure is named); 77: cannot run
# here, or the program in the build tree does not answer -v yet.
set -u
cpack=$1 build=$2 src=$3
failed=0
fail() { echo "FAIL: $*"; failed=1; }

command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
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

# ---------------------------------------------------------------- control fields

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = statmill ] || fail "Package is '$(field Package)', not statmill"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=", $(field Depends),"
for dep in libgd3 zlib1g libbz2-1.0 libyaml-0-2 libpcre2-8-0 libc6 libstdc++6; do
    case $depends in *", $dep,"* | *", $dep ("*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done

# ---------------------------------------------------------------- files

root=$tmp/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/bin/statmill usr/bin/statmill_de; do
    [ -x "$root/$f" ] || fail "$f missing or not executable"
done
for f in usr/share/man/man1/statmill.1 usr/share/man/man1/statmill_de.1 \
         usr/share/doc/statmill/statmill.conf.sample; do
    [ -f "$root/$f" ] || fail "$f missing"
done
cmp -s "$root/usr/share/man/man1/statmill.1" "$src/doc/statmill.1" ||
    fail "the packaged manual page differs from doc/statmill.1"
cmp -s "$root/usr/share/doc/statmill/statmill.conf.sample" "$src/doc/statmill.conf.sample" ||
    fail "the packaged sample configuration differs from doc/statmill.conf.sample"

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

# Every keyword line of the sample, switched on, is accepted: a warning about an
# unknown keyword would come before the banner, which -v prints after the -c file.
sed 's/^#\([A-Za-z]\)/\1/' "$root/usr/share/doc/statmill/statmill.conf.sample" >"$tmp/run/all.conf"
version "$root/usr/bin/statmill" -c all.conf -v
first=$(printf '%s\n' "$out" | head -n 1)
[ "$first" = "$banner" ] || fail "the sample configuration, switched on, gives: $(printf '%s\n' "$out" | head -n 3)"

[ "$failed" -eq 0 ] && echo "ok: $(basename "$deb")"
exit "$failed"
