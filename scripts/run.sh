#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running listfill need, and no test tool nor packaging tool, builds the
# program alone (the program preset: no tests) and starts it, with the arguments given. Where there is no
# display and no argument, it installs what a virtual display takes instead and shows the program at work
# there (scripts/demo.py): both fills of 1,000,000 lines, the cost label's lines and a picture after each.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_program_deps
cmake --preset program >/dev/null
cmake --build --preset program --target listfill
program=build/program/app/listfill
if [ $# -gt 0 ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${WAYLAND_SOCKET:-}${QT_QPA_PLATFORM:-}" ]; then
    exec "$program" "$@"
fi
echo "run.sh: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window opens on a" \
    "virtual one of its own, where the program fills its list both ways as a user would"
install_demo_deps
# What the session's servers say (the bus's start-up chatter) goes to a log, shown if the demo fails.
pictures=$PWD/build/demo
mkdir -p "$pictures"
status=0
/usr/bin/python3 tests/window/session.py --x --bus -- /usr/bin/python3 scripts/demo.py "$program" "$pictures" \
    2>"$pictures/errors.log" || status=$?
if [ "$status" -ne 0 ]; then
    cat "$pictures/errors.log" >&2
    echo "run.sh: the demo failed with exit code $status; its error output is above, and in $pictures/errors.log" >&2
fi
exit "$status"
