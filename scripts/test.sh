#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless: once in the optimised
# build, which also runs the benchmark once at its smallest size, and once under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_missing_packages
for preset in release asan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
