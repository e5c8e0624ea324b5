#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build in $1 into a scratch root below it, as `cmake --install` would into /usr, and checks
# what lands there: the program, a menu entry and AppStream metadata that their validators pass and
# that name each other, the program and its icon, the icon in every size, and a manual page that renders
# without a warning. $2 is the project's version, which the metadata and the changelog must each have a
# release entry for; $3 the id of the menu entry, its metadata and its icon.
set -euo pipefail
build=$1 version=$2 id=$3
root=$build/install-check
rm -rf "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
share=$root/usr/share
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

[ -x "$root/usr/bin/listfill" ] || fail "no program in bin/"
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"

grep -qx "Exec=listfill" "$desktop" || fail "the menu entry does not start listfill"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metadata does not name the menu entry $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
zcat "$share/doc/listfill/changelog.gz" | grep -q "^listfill ($version)" || fail "the changelog has no entry for $version"
grep -q "^License: MIT" "$share/doc/listfill/copyright" || fail "no MIT copyright file"

icons=$share/icons/hicolor
[ -s "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    file "$icons/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size," \
        || fail "no $size x $size icon"
done

page=$share/man/man1/listfill.1.gz
[ -s "$page" ] || fail "no manual page listfill(1)"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "the manual page has no NAME section"

[ "$failures" -eq 0 ] && echo "installed files: all good"
exit "$((failures > 0))"
