#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds listfill and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
build_release_target listfill
exec build/release/app/listfill
