#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds listfill in the release preset and makes its Debian package,
# build/release/listfill_<version>_<architecture>.deb, which lintian must pass without an error.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
build_release_target listfill listfill_install_files
rm -f build/release/listfill_*.deb
(cd build/release && cpack -G DEB)
lintian --fail-on error --display-info build/release/listfill_*.deb
