# SPDX-License-Identifier: MIT
"""The commands that the documentation gives for running a test, a tool or the benchmark by hand work as
written: each is found, word for word, where it is documented, and run from the top of the tree in a
shell without a desktop session or a locale (no DISPLAY, no WAYLAND_DISPLAY, no XDG_RUNTIME_DIR, no session
bus, no LANG: the command sets what it needs) ends
with exit code 0 and prints what it should. Those that install packages, build or take minutes (run.sh,
test.sh, bench.sh, the Orca tool) are left to a run on a fresh machine.

Usage: documented_commands_test.py <source tree>, whose build/release holds the optimised build."""

import os
import re
import subprocess
import sys
import tempfile

# (the file that documents it, the command as written there, what its output must hold)
COMMANDS = [
    ("HACKING.md", "LC_ALL=C.UTF-8 build/release/tests/tlistbox_test --gtest_filter='*Virtual*'", "[  PASSED  ]"),
    ("HACKING.md", "LC_ALL=C.UTF-8 QT_FATAL_WARNINGS=1 QT_QPA_PLATFORM=offscreen build/release/tests/unit1_test",
     "[  PASSED  ]"),
    ("HACKING.md", "LC_ALL=C.UTF-8 build/release/bench/listfill_bench --help", "--sizes"),
    ("HACKING.md", "/usr/bin/python3 tests/window/session.py --x --bus -- /usr/bin/python3 tests/window/test_atspi.py "
                   "build/release/app/listfill", "passed"),
    ("tests/window/take_screenshot.py", "/usr/bin/python3 tests/window/session.py --x -- /usr/bin/python3 "
                                        "tests/window/take_screenshot.py build/release/app/listfill window.png",
     "passed"),
]


def as_written(path):
    """The file's text with its line breaks, continued lines and Markdown's code marks as spaces."""
    text = open(path, encoding="utf-8").read()
    return " ".join(re.sub(r"\\\n|`", " ", text).split())


def main():
    source = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="listfill-documented-") as work:
        # The tree's top as the working folder, but what the commands write (window.png) lands here.
        top = os.path.join(work, "top")
        os.mkdir(top)
        for name in os.listdir(source):
            os.symlink(os.path.join(source, name), os.path.join(top, name))
        home = os.path.join(work, "home")
        os.mkdir(home)
        shell = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": home}
        for document, command, expected in COMMANDS:
            if command not in as_written(os.path.join(source, document)):
                failures.append(f"{document} no longer gives the command: {command}")
                continue
            result = subprocess.run(["bash", "-c", command], cwd=top, env=shell, capture_output=True, text=True,
                                    timeout=120)
            if result.returncode != 0 or expected not in result.stdout:
                failures.append(f"{command} (from {document}): exit code {result.returncode}, output "
                                f"{result.stdout[-500:]!r}, errors {result.stderr[-1500:]!r}")
            else:
                print(f"ok: {command}")
        picture = os.path.join(top, "window.png")
        if not os.path.exists(picture) or open(picture, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
            failures.append("take_screenshot.py wrote no PNG image to window.png")
    for failure in failures:
        print(f"FAILED: {failure}")
    sys.exit(1 if failures else 0)


main()
