#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the benchmark and runs it headless on Qt's offscreen platform: it prints
# the table of figures and the targets, and redraws the plot docs/fill-time.svg. Arguments go to the
# benchmark, such as --sizes 10000,50000 or --repeat 5 (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
build_release_target listfill_bench
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$PWD/build/release/bench/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
mkdir -p docs
QT_QPA_PLATFORM=offscreen exec build/release/bench/listfill_bench --plot docs/fill-time.svg "$@"
