#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test headless: once in the optimised
# build, which also runs the benchmark once at its smallest size, and once under AddressSanitizer
# and UndefinedBehaviorSanitizer, the presets release and asan of CMakePresets.json. Every group of tests
# runs even when an earlier one failed (only a group whose build failed cannot); at the end each group's
# result is printed, with the tests that ctest skipped and the groups that could not run, and why. The
# exit code is non-zero if anything failed or could not run.
#
# The sanitizer build is made while the optimised build's tests run that can share the machine, most of
# whom wait on windows and memory limits; the tests that take the processors for themselves (label "alone")
# run after it, on a quiet machine. `cmake --workflow --preset release` (or asan) runs one preset the plain way.
# Each group's output is also kept in build/test-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps

logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
results=()
failed=0

# build <name> <log> <command>...: a build step, its output shown and kept; true if it passed.
build() {
    local name=$1 log=$2
    shift 2
    if "$@" 2>&1 | tee "$log"; then
        results+=("$name: passed")
        return 0
    fi
    results+=("$name: FAILED (see $log)")
    failed=1
    return 1
}

# tests <name> <preset> <ctest options>...: one group of tests, with its result, the count of the tests
# that ran, failed and were skipped (a test skips itself when what it needs is missing here).
tests() {
    local name=$1 preset=$2 log=$logs/${1// /-}.log status=0
    shift 2
    ctest --preset "$preset" "$@" 2>&1 | tee "$log" || status=$?
    local summary skipped
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1 || true)
    skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -E '\(Skipped\)$' \
        | sed -E 's/^[[:space:]]*[0-9]+ - //; s/ \(Skipped\)$//' || true)
    local line
    if [ "$status" -eq 0 ]; then line="$name: passed"; else line="$name: FAILED"; failed=1; fi
    line+=" (${summary:-no summary from ctest}"
    if [ -n "$skipped" ]; then
        line+="; $(wc -l <<<"$skipped") skipped: $(paste -sd ' ' <<<"$skipped")"
    else
        line+="; none skipped"
    fi
    results+=("$line; log: $log)")
}

# not_run <name> <why>: a group that could not run.
not_run() {
    results+=("$1: NOT RUN, as $2")
    failed=1
}

# Every tool is installed, so a test left out for want of one is a failure, not a quiet skip.
release_built=1
{ build "release configure" "$logs/release-configure.log" cmake --preset release -DLISTFILL_REQUIRE_TEST_TOOLS=ON \
    && build "release build" "$logs/release-build.log" cmake --build --preset release; } || release_built=
(cmake --preset asan -DLISTFILL_REQUIRE_TEST_TOOLS=ON && cmake --build --preset asan) >"$logs/asan-build.log" 2>&1 &
asan_build=$!
if [ -n "$release_built" ]; then
    tests "release tests" release --label-exclude alone
else
    not_run "release tests" "the release build failed"
fi
asan_built=1
if wait "$asan_build"; then
    results+=("asan build: passed")
else
    asan_built= failed=1
    results+=("asan build: FAILED (see $logs/asan-build.log)")
fi
cat "$logs/asan-build.log"
if [ -n "$release_built" ]; then
    tests "release tests that run alone" release --label-regex alone
else
    not_run "release tests that run alone" "the release build failed"
fi
if [ -n "$asan_built" ]; then
    tests "asan tests" asan
else
    not_run "asan tests" "the asan build failed"
fi

echo
echo "== results"
printf '%s\n' "${results[@]}"
exit "$failed"
