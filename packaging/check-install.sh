#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build in $1 into a scratch root below it, as `cmake --install` would into /usr, and checks
# what lands there: the program, a menu entry and AppStream metadata that their validators pass and
# that name each other, the program and its icon, the icon in every size, and a manual page that renders
# without a warning. $2 is the project's version, which the metadata and debian/changelog must each have a
# release entry for; $3 the id of the menu entry, its metadata and its icon; $4 the window's class, which
# the menu entry must name for a desktop to tie the window to it.
set -euo pipefail
build=$1 version=$2 id=$3 wm_class=$4
source=$(dirname "$0")/..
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
notes=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) \
    || fail "appstreamcli refuses $metainfo: $notes"
! grep -q '^[EWIP]:' <<<"$notes" || fail "appstreamcli has notes on $metainfo: $notes"

grep -qx "Exec=listfill" "$desktop" || fail "the menu entry does not start listfill"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry's icon is not $id"
grep -qx "StartupWMClass=$wm_class" "$desktop" || fail "the menu entry's window class is not $wm_class"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metadata does not name the menu entry $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
newest=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$newest" = "$version" ] || fail "debian/changelog's newest entry is $newest, not $version"

icons=$share/icons/hicolor
[ -s "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    file "$icons/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size," \
        || fail "no $size x $size icon"
done

page=$share/man/man1/listfill.1
[ -s "$page" ] || fail "no manual page listfill(1)"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "the manual page has no NAME section"
grep -q "^\.TH LISTFILL 1 .* \"listfill $version\"" "$page" || fail "the manual page is not of listfill $version"

[ "$failures" -eq 0 ] && echo "installed files: all good"
exit "$((failures > 0))"
