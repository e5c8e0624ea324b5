#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes listfill's Debian packages with Debian's own tools into the folder $1, from a copy of the tracked
# files as they are in the working tree, in $1/listfill-<version>/: the binary package with
# dpkg-buildpackage -b (DEB_BUILD_OPTIONS=nocheck leaves the unit tests out) and the source package with
# -S. Then checks them: lintian --pedantic has nothing to say about the .deb, the .dsc or the .changes;
# the package's Depends hold the packages that hold the program's shared libraries on this machine (as
# dpkg knows them, whatever the release calls them) and what the program loads at run time, which with
# its Recommends are the Build-Depends of the profile pkg.listfill.run; and every package the autopkgtest
# needs is in the Build-Depends, where the set-up installs it from.
set -euo pipefail
out=$1
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
rm -rf "$out"
mkdir -p "$out/listfill-$version"
git -C "$source" ls-files -z | (cd "$source" && xargs -0 cp --parents --no-dereference -t "$out/listfill-$version")
tests="with its unit tests"
[[ " ${DEB_BUILD_OPTIONS:-} " != *" nocheck "* ]] || tests="without its tests (nocheck)"
echo "== building the packages with dpkg-buildpackage, $tests, in $out/listfill-$version: a few minutes;" \
    "its output goes to $out/build.log"
(cd "$out/listfill-$version" && dpkg-buildpackage -us -uc -b && dpkg-buildpackage -us -uc -S) >"$out/build.log" 2>&1 \
    || { tail -40 "$out/build.log"; echo "FAILED: dpkg-buildpackage (see $out/build.log)"; exit 1; }
echo "== checking them: lintian, and the package's relations"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The source's override of newer-standards-version is for a lintian whose policy data ends before the
# package's Standards-Version (Debian 12's); a lintian that knows that version leaves it unused and says so,
# which is all that is let through here.
tags=$(cd "$out" && lintian --pedantic --display-info --display-experimental ./*.changes 2>&1 \
    | grep -v -e '^running with root' -e '^I: listfill source: unused-override newer-standards-version ' \
    | grep -v -E '^N: [0-9]+ hints? overridden; 1 unused override$') || true
[ -z "$tags" ] || fail "lintian has something to say: $tags"

deb=$(echo "$out"/listfill_"$version"_*.deb)
field() { dpkg-deb --field "$deb" "$1"; }
depends=$(field Depends)
# The shared libraries the program needs, by the packages that hold them here (their names change between
# releases, as with the t64 transition), and what it loads at run time.
unpacked=$out/unpacked
rm -rf "$unpacked"
dpkg-deb --extract "$deb" "$unpacked"
needed=$(objdump -p "$unpacked/usr/bin/listfill" | awk '$1 == "NEEDED" { print $2 }')
for library in libc.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6; do
    grep -qx "$library" <<<"$needed" || fail "the program does not need $library: $needed"
done
multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
libraries=()
for library in $needed; do
    owner=$(dpkg-query --search "*/$multiarch/$library" 2>/dev/null | sed -n '1s/[:,].*//p')
    [ -n "$owner" ] && libraries+=("$owner") || fail "no installed package holds $library"
done
for package in "${libraries[@]}" fonts-ipafont-gothic qt6-qpa-plugins; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done
[ "$(field Recommends)" = "qt6-translations-l10n, qt6-wayland" ] \
    || fail "Recommends is not Qt's translations and Wayland plugin: $(field Recommends)"
[ "$(wc -l <<<"$(field Description)")" -ge 3 ] || fail "no long description"

# What the program loads at run time, the package's own Depends and Recommends, is what the Build-Depends
# add under the build profile pkg.listfill.run, from which scripts/run.sh installs it: read by dpkg's own
# parser, profiles and all.
run_time=$(perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my $control = Dpkg::Control::Info->new($ARGV[0]);
    sub names { my ($text, @profiles) = @_; $text =~ s/\$\{[^}]*\}//g;
        return map { $_->{package} } deps_parse($text, build_dep => 1, reduce_profiles => 1,
                                                 build_profiles => [@profiles])->get_deps }
    my $build = $control->get_source->{"Build-Depends"};
    my %plain = map { $_ => 1 } names($build, "nocheck");
    my $package = $control->get_pkg_by_name("listfill");
    print join(" ", sort(grep { !$plain{$_} } names($build, "nocheck", "pkg.listfill.run"))), "\n",
          join(" ", sort(names($package->{Depends}), names($package->{Recommends} // ""))), "\n"' \
    "$source/debian/control")
[ "$(sed -n 1p <<<"$run_time")" = "$(sed -n 2p <<<"$run_time")" ] \
    || fail "Build-Depends under pkg.listfill.run ($(sed -n 1p <<<"$run_time")) are not the package's Depends and Recommends ($(sed -n 2p <<<"$run_time"))"

# The autopkgtest's packages, and the source's Build-Depends, as bare names.
names() { sed -E 's/<[^>]*>|\([^)]*\)|\[[^]]*\]//g; s/[,|]/\n/g' | awk 'NF { print $1 }' | sort -u; }
build_depends=$(awk '/^Build-Depends:/ { on = 1; next } on && /^[^ #]/ { on = 0 } on' "$source/debian/control")
test_depends=$(awk '/^Depends:/ { on = 1; next } on && /^[^ #]/ { on = 0 } on' "$source/debian/tests/control")
missing=$(comm -23 <(names <<<"$test_depends" | grep -vx '@') <(names <<<"$build_depends"))
[ -z "$missing" ] || fail "debian/tests/control needs packages that Build-Depends lacks: $missing"

[ "$failures" -eq 0 ] && echo "packages $(cd "$out" && echo ./*.deb ./*.dsc): all good"
exit "$((failures > 0))"
