#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy, with the tree's .clang-tidy, over every tracked C++ source, as the build in the folder
# given compiles it (its compile_commands.json; the build must have run, for the sources that Qt's moc
# and uic make). Fails on any finding. CLANG_TIDY and RUN_CLANG_TIDY choose the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/tidy.sh BUILD_DIR}
tidy=${CLANG_TIDY:-$(command -v clang-tidy-19 || true)}
runner=${RUN_CLANG_TIDY:-$(command -v run-clang-tidy-19 || true)}
if [ -z "$tidy" ] || [ -z "$runner" ]; then
    echo "tidy.sh: clang-tidy not found (apt-get install clang-tidy-19)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' | sed "s|^|$PWD/|")
# run-clang-tidy reports a finding in its output but, before LLVM 15, not in its exit code.
log=$(mktemp)
trap 'rm -f "$log" "$log.findings"' EXIT
status=0
"$runner" -quiet -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" "${files[@]}" >"$log" 2>&1 || status=$?
# Only the findings, without colours, the commands run or the counts of what was suppressed.
sed -e 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed [0-9]* warnings' \
    -e '^Use -header-filter=' -e "^$tidy " -e '^\[ *[0-9]*/[0-9]*\]' -e '^Running clang-tidy' -e '^clang-tidy-[0-9]* ' >"$log.findings" || true
cat "$log.findings"
if [ "$status" -ne 0 ] || grep -q -e ': warning: ' -e ': error: ' "$log.findings"; then
    echo "tidy.sh: clang-tidy found the above" >&2
    exit 1
fi
echo "tidy.sh: ${#files[@]} files, nothing found"
