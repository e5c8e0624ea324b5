#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formats the tracked C++ files with clang-format and the tree's .clang-format. With --check it changes
# nothing, lists the files that are not formatted and fails if there are any. CLANG_FORMAT chooses the
# program: clang-format 19 by default, which Debian 12 and Debian 13 both ship, as versions lay out some
# lines differently (14, Debian 12's own, breaks a call with two lambdas that 19 keeps on one line).
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-$(command -v clang-format-19 || true)}
if [ -z "$format" ]; then
    echo "format.sh: clang-format not found (apt-get install clang-format-19)" >&2
    exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
case "${1:-}" in
    --check)
        unformatted=0
        for file in "${files[@]}"; do
            if ! "$format" --style=file --dry-run --Werror "$file" 2>/dev/null; then
                echo "$file"
                unformatted=1
            fi
        done
        exit $unformatted
        ;;
    '')
        "$format" --style=file -i "${files[@]}"
        ;;
    *)
        echo "usage: scripts/format.sh [--check]" >&2
        exit 2
        ;;
esac
