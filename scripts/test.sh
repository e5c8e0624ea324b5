#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test headless: once in the optimised
# build, which also runs the benchmark once at its smallest size, and once under AddressSanitizer
# and UndefinedBehaviorSanitizer. Each is a workflow preset of CMakePresets.json: configure, build, test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps
for preset in release asan; do
    cmake --workflow --preset "$preset"
done
