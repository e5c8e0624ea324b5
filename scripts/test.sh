#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test headless: once in the optimised
# build, which also runs the benchmark once at its smallest size, and once under AddressSanitizer
# and UndefinedBehaviorSanitizer, the presets release and asan of CMakePresets.json. Both run even when
# the first fails; the exit code is non-zero if either failed.
#
# The sanitizer build is made while the optimised build's tests run that can share the machine, most of
# whom wait on windows and memory limits; the tests that take the processors for themselves (label "alone")
# run after it, on a quiet machine. `cmake --workflow --preset release` (or asan) runs one preset the plain way.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps

release=passed asan=passed
step() { # step <preset whose result a failure marks> <command>...
    local preset=$1
    shift
    "$@" || printf -v "$preset" FAILED
}

# Every tool is installed, so a test left out for want of one is a failure, not a quiet skip.
step release cmake --preset release -DLISTFILL_REQUIRE_TEST_TOOLS=ON
step release cmake --build --preset release
mkdir -p build
(cmake --preset asan -DLISTFILL_REQUIRE_TEST_TOOLS=ON && cmake --build --preset asan) >build/asan-build.log 2>&1 &
asan_build=$!
[ "$release" = FAILED ] || step release ctest --preset release --label-exclude alone
wait "$asan_build" || asan=FAILED
cat build/asan-build.log
[ "$release" = FAILED ] || step release ctest --preset release --label-regex alone
[ "$asan" = FAILED ] || step asan ctest --preset asan

echo "release: $release"
echo "asan: $asan"
[ "$release" = passed ] && [ "$asan" = passed ]
