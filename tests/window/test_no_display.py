# SPDX-License-Identifier: MIT
"""Started where there is no display, the built program says in one line on stderr why, and how to run it
under a virtual one where X is wanted, and ends with exit code 1 instead of crashing in the window system.
--help and --version, which need no window, still work there."""

import os
import subprocess

from harness import check, run

# The environments and arguments of a shell without a desktop: (environment added, arguments, what the
# one line must name).
CASES = {
    "no platform set": ({}, [], "xvfb-run"),
    "xcb asked for": ({"QT_QPA_PLATFORM": "xcb"}, [], "xvfb-run"),
    "xcb asked for by argument": ({}, ["-platform", "xcb"], "xvfb-run"),
    "display gone": ({"DISPLAY": ":97"}, [], "xvfb-run"),
    "display gone, named by argument": ({}, ["-display", ":97"], ":97"),
    "Wayland asked for, no compositor": ({"QT_QPA_PLATFORM": "wayland"}, [], "Wayland compositor"),
    "Wayland session whose compositor is gone": ({"WAYLAND_DISPLAY": "gone-0"}, [], "gone-0"),
    "a platform that is not installed": ({}, ["-platform", "nosuch"], "nosuch"),
}

# What needs no window: (arguments, what stdout must hold).
NO_WINDOW_NEEDED = {
    "--version": (["--version"], "listfill 1.0\n"),
    "--help": (["--help"], "--version"),
}


def test(executable):
    bare = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    for case, (extra, args, named) in CASES.items():
        result = subprocess.run([executable, *args], env={**bare, **extra}, capture_output=True, text=True,
                                timeout=20)
        lines = result.stderr.splitlines()
        check(result.returncode == 1, f"{case}: exit code {result.returncode}, not 1")
        check(len(lines) == 1, f"{case}: {len(lines)} lines on stderr, not 1: {result.stderr!r}")
        check(named in lines[0], f"{case}: the message does not name {named}: {lines[0]!r}")
        check(result.stdout == "", f"{case}: unexpected output {result.stdout!r}")
    for case, (args, out) in NO_WINDOW_NEEDED.items():
        result = subprocess.run([executable, *args], env=bare, capture_output=True, text=True, timeout=20)
        check(result.returncode == 0, f"{case}: exit code {result.returncode}, not 0: {result.stderr!r}")
        check(out in result.stdout, f"{case}: stdout {result.stdout!r} does not hold {out!r}")


run(test)
