#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing and makes listfill's Debian packages with Debian's own tools, from a copy of
# the tracked files (as they are in the working tree) in build/package/listfill-<version>/: the binary
# package with dpkg-buildpackage -b, which also runs the unit tests (DEB_BUILD_OPTIONS=nocheck leaves
# them out), and the source package with -S. Then lintian --pedantic must find nothing to say about the
# .deb, the .dsc or the .changes. The packages land in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps
version=$(dpkg-parsechangelog -S Version)
out=build/package
rm -rf "$out"
mkdir -p "$out/listfill-$version"
git ls-files -z | xargs -0 cp --parents --no-dereference -t "$out/listfill-$version"
cd "$out/listfill-$version"
dpkg-buildpackage -us -uc -b
dpkg-buildpackage -us -uc -S
cd ..
lintian --pedantic --display-info --fail-on error,warning,info,pedantic ./*.changes
ls -1 ./*.deb ./*.dsc
