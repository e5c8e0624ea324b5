# SPDX-License-Identifier: MIT
"""Started where there is no display, the built program says in one line on stderr why, naming what it
was given (the variable or argument, and its value), and how to run it under a virtual one where X is
wanted, naming the program as it was started; it ends with exit code 1 instead of crashing in the window
system. --help and --version, which need no window, still work there."""

import os
import subprocess

from harness import check, run

RUNTIME = os.environ["XDG_RUNTIME_DIR"]  # the session's own, where a compositor's socket would be

# The environments and arguments of a shell without a desktop: (environment added, a None value taking
# the variable out; arguments; what the one line must name, "{program}" standing for the program as
# started).
CASES = {
    "no platform set": ({}, [], ["DISPLAY is not set", "xvfb-run -a {program}"]),
    "DISPLAY empty": ({"DISPLAY": ""}, [], ["DISPLAY is empty", "xvfb-run -a {program}"]),
    "xcb asked for": ({"QT_QPA_PLATFORM": "xcb"}, [], ["xvfb-run"]),
    "xcb asked for by argument": ({}, ["-platform", "xcb"], ["xvfb-run"]),
    "an empty -display, no DISPLAY": ({}, ["-display", ""], ["-display was given an empty name",
                                                               "DISPLAY is not set"]),
    "display gone": ({"DISPLAY": ":97"}, [], [":97 (named by DISPLAY)", "xvfb-run"]),
    "display gone, named by argument": ({}, ["-display", ":97"], [":97 (named by -display)"]),
    "Wayland asked for, no compositor": ({"QT_QPA_PLATFORM": "wayland"}, [],
                                         [f"at {RUNTIME}/wayland-0 (wayland-0, as WAYLAND_DISPLAY is not set)"]),
    "Wayland session whose compositor is gone": ({"WAYLAND_DISPLAY": "gone-0"}, [],
                                                 [f"at {RUNTIME}/gone-0 (WAYLAND_DISPLAY=gone-0)"]),
    "Wayland session without XDG_RUNTIME_DIR": ({"WAYLAND_DISPLAY": "wayland-0", "XDG_RUNTIME_DIR": None}, [],
                                                ["WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR", "not set"]),
    "a platform that is not installed": ({}, ["-platform", "nosuch"], ["nosuch (asked for by -platform)"]),
    "an empty -platform": ({}, ["-platform", ""], ['-platform ""', "xcb"]),
    "QT_QPA_PLATFORM naming nothing": ({"QT_QPA_PLATFORM": ";"}, [], ['QT_QPA_PLATFORM=";"']),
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
        env = {name: value for name, value in {**bare, **extra}.items() if value is not None}
        result = subprocess.run([executable, *args], env=env, capture_output=True, text=True, timeout=20)
        lines = result.stderr.splitlines()
        check(result.returncode == 1, f"{case}: exit code {result.returncode}, not 1: {result.stderr!r}")
        check(len(lines) == 1, f"{case}: {len(lines)} lines on stderr, not 1: {result.stderr!r}")
        for text in named:
            text = text.format(program=executable)
            check(text in lines[0], f"{case}: the message does not name {text!r}: {lines[0]!r}")
        check(result.stdout == "", f"{case}: unexpected output {result.stdout!r}")
    for case, (args, out) in NO_WINDOW_NEEDED.items():
        result = subprocess.run([executable, *args], env=bare, capture_output=True, text=True, timeout=20)
        check(result.returncode == 0, f"{case}: exit code {result.returncode}, not 0: {result.stderr!r}")
        check(out in result.stdout, f"{case}: stdout {result.stdout!r} does not hold {out!r}")


run(test)
