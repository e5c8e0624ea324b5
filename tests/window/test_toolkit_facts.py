# SPDX-License-Identifier: MIT
"""What platform/toolkit says of Qt, against what Qt does (tests/toolkitprobe.cpp), so that an upgrade of
Qt that changes it fails here:
- the threads that the toolkit starts for itself besides its pool's, with its accessibility bridge on, on
  each platform it is started on: X (xcb), Wayland (Weston's headless compositor) and offscreen; the
  program makes room for them before it starts the toolkit, which would wait for good on one that could
  not start;
- where the toolkit's painting takes the threads that it splits large paints across, under X and
  offscreen: once the program has given painting what it needs, large paints of every kind start no
  thread, and Qt's pool keeps one only where painting takes it from there;
- the toolkit's own command-line options, which the program's reading skips: given all at once under X,
  the toolkit takes every one of them, with its value, out of the command line, and leaves there every
  option of Qt's documentation that the table lacks.

Needs the X server and the session bus of its session."""

import os
import subprocess
import sys

from harness import check, run
from weston import Compositor

# Arguments: the program (unused), the probe, Weston.
PROBE, WESTON = sys.argv[2], sys.argv[3]


def probe(what, environment, case):
    result = subprocess.run([PROBE, what], env=environment, capture_output=True, text=True, timeout=60)
    print(f"{case}: {result.stdout.strip()}")
    check(result.returncode == 0, f"{case}: exit code {result.returncode}: {result.stdout}{result.stderr}")


def test(_executable):
    # The program is started accessible (as a desktop with a screen reader does), where the toolkit
    # starts the most threads.
    accessible = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    probe("threads", {**accessible, "QT_QPA_PLATFORM": "xcb"}, "threads on X")
    probe("threads", {**accessible, "QT_QPA_PLATFORM": "offscreen"}, "threads offscreen")
    probe("painting", {**accessible, "QT_QPA_PLATFORM": "xcb"}, "painting on X")
    probe("painting", {**accessible, "QT_QPA_PLATFORM": "offscreen"}, "painting offscreen")
    compositor = Compositor(WESTON)
    try:
        probe("threads", compositor.session({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}), "threads on Wayland")
    finally:
        compositor.stop()
    probe("options", {name: value for name, value in os.environ.items() if name != "QT_QPA_PLATFORM"},
          "options on X")


run(test)
