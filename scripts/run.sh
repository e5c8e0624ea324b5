#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running listfill need, and no test tool, builds the program alone (the
# program preset: no tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_program_deps
cmake --preset program >/dev/null
cmake --build --preset program --target listfill
exec build/program/app/listfill "$@"
