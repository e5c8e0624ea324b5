#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the benchmark and runs it headless on Qt's offscreen platform: it prints
# the table of figures and the targets, and draws the plot into build/release/bench/fill-time.svg, or with
# --redraw-docs redraws the tracked docs/fill-time.svg. Other arguments go to the benchmark, such as
# --sizes 10000,50000 or --repeat 5 (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
plot=build/release/bench/fill-time.svg
arguments=()
for argument in "$@"; do
    if [ "$argument" = --redraw-docs ]; then plot=docs/fill-time.svg; else arguments+=("$argument"); fi
done
source scripts/deps.sh
install_build_deps
cmake --preset release >/dev/null
cmake --build --preset release --target listfill_bench
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$PWD/build/release/bench/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
QT_QPA_PLATFORM=offscreen exec build/release/bench/listfill_bench --plot "$plot" "${arguments[@]}"
