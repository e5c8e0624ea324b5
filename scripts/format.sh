#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formats the tracked C++ files with clang-format and the tree's .clang-format. With --check it changes
# nothing, lists the files that are not formatted and fails if there are any. CLANG_FORMAT chooses the
# program (clang-format 14, Debian 12's, by default).
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$format" ]; then
    echo "format.sh: clang-format not found (apt-get install clang-format)" >&2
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
