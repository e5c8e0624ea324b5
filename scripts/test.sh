#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test headless: once in the optimised
# build, which also runs the benchmark once at its smallest size, and once under AddressSanitizer
# and UndefinedBehaviorSanitizer. Each is a workflow preset of CMakePresets.json: configure, build, test.
# Both run even when the first fails; the exit code is non-zero if either failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps
results=() failed=0
for preset in release asan; do
    if cmake --workflow --preset "$preset"; then
        results+=("$preset: passed")
    else
        results+=("$preset: FAILED")
        failed=1
    fi
done
printf '%s\n' "${results[@]}"
exit "$failed"
