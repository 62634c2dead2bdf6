#!/usr/bin/env bash
# Makes sure the build's dependencies are installed: installs the missing
# Debian packages when run as root, otherwise prints the apt-get line to run.
# The packages are the "build" lines of scripts/packages.list, the one list
# that CI installs from too.
set -u
list=$(dirname "$0")/packages.list
mapfile -t packages < <(awk '!/^#/ && $2 == "build" { print $1 }' "$list")
[ ${#packages[@]} -gt 0 ] || { echo "deps.sh: no build packages in $list" >&2; exit 1; }

missing=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in "${packages[@]}"; do
    have_pkg "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null || {
        echo "apt-get could not install: ${missing[*]}" >&2
        exit 1
    }
else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
