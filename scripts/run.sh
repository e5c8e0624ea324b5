#!/usr/bin/env bash
# Installs what is missing, builds listfill and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_missing_packages
cmake --preset release >/dev/null
cmake --build --preset release --target listfill
exec build/release/app/listfill
