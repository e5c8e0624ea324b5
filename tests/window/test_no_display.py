"""Started where there is no display, the built program says in one line on stderr how to run it under
a virtual one, and ends with a non-zero exit code instead of crashing in the window system."""

import os
import subprocess

from harness import check, run

# The environments of a shell without a desktop: no platform asked for, X asked for by name, and a
# display named that no X server answers for.
CASES = {
    "no platform set": {},
    "xcb asked for": {"QT_QPA_PLATFORM": "xcb"},
    "display gone": {"DISPLAY": ":97"},
}


def test(executable):
    bare = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    for case, extra in CASES.items():
        result = subprocess.run([executable], env={**bare, **extra}, capture_output=True, text=True,
                                timeout=20)
        lines = result.stderr.splitlines()
        check(result.returncode != 0, f"{case}: exit code 0")
        check(len(lines) == 1, f"{case}: {len(lines)} lines on stderr, not 1: {result.stderr!r}")
        check("xvfb-run" in lines[0], f"{case}: the message does not name xvfb-run: {lines[0]!r}")
        check(result.stdout == "", f"{case}: unexpected output {result.stdout!r}")


run(test)
