#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing and makes listfill's Debian packages with Debian's own tools, from the tracked
# files as they are in the working tree: the binary package with dpkg-buildpackage -b, which also runs
# the unit tests (DEB_BUILD_OPTIONS=nocheck leaves them out), and the source package with -S, into
# build/package/. lintian --pedantic must have nothing to say about them (packaging/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps
bash packaging/check-package.sh build/package
