#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package of the build in $1 with CPack, into a scratch folder below it, and checks it:
# lintian finds no error or warning, and its control fields hold a maintainer, a summary and a long
# description, and dependencies that dpkg-shlibdeps worked out together with those the program loads
# at run time.
set -euo pipefail
build=$1
out=$build/package-check
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(echo "$out"/listfill_*.deb)
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings"
field() { dpkg-deb --field "$deb" "$1"; }
depends=$(field Depends)
for package in libc6 libqt6core6 libqt6widgets6 fonts-ipafont-gothic qt6-qpa-plugins; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"

[ "$failures" -eq 0 ] && echo "package $(basename "$deb"): all good"
exit "$((failures > 0))"
