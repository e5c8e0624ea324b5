# SPDX-License-Identifier: MIT
"""The program in a Wayland session with no X server, under Weston's headless compositor: with Qt's Wayland
plugin installed it starts on it, and a press of lbVirtual shows N + 1 rows, read over AT-SPI. Without the
plugin (hidden in a mount namespace of the test's own, as if the package were not installed), it says in
one line to install qt6-wayland and ends with exit code 1.

Needs a session bus, on which the AT-SPI bus is started on demand."""

import os
import shutil
import subprocess
import sys
import tempfile

from harness import check, run, wait_until
from test_atspi import DEFAULT_N, check_rows, find, find_application, press
from weston import Compositor

from gi.repository import Atspi  # noqa: E402, in the version that test_atspi asks for

# Arguments: the program, Weston, and the folder of Qt's platform plugins.
WESTON, PLATFORMS = sys.argv[2], sys.argv[3]


def test_starts_and_fills(executable, compositor):
    program = subprocess.Popen([executable], env=compositor.session({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}))
    try:
        application = wait_until(lambda: find_application("listfill"), 20, "listfill on the AT-SPI bus")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        virtual = find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual")
        check(virtual is not None, "lbVirtual is not found")
        check(program.poll() is None, f"the program ended with exit code {program.returncode}")
        press(virtual)
        check_rows(list_box, DEFAULT_N + 1, "lbVirtual on Wayland")
    finally:
        program.kill()
        program.wait()


def test_without_the_plugin(executable, compositor):
    """Hides Qt's Wayland plugins by mounting, in a mount namespace of this test's own, a copy of the
    platform plugin folder without them over the real one."""
    # A user other than root makes the mount namespace inside a user namespace of its own.
    unshare = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--map-root-user", "--mount"]
    if subprocess.run(unshare + ["true"], capture_output=True).returncode != 0:
        print("skipped the missing-plugin cases: this user may not make a mount namespace", file=sys.stderr)
        return
    without = tempfile.mkdtemp(prefix="listfill-platforms-")
    try:
        for name in os.listdir(PLATFORMS):
            if not name.startswith("libqwayland"):
                os.symlink(os.path.join(PLATFORMS, name), os.path.join(without, name))
        hide = f'mount --bind "$0" "{PLATFORMS}" && exec "$@"'
        for case, extra in {"Wayland session": {}, "Wayland asked for": {"QT_QPA_PLATFORM": "wayland"}}.items():
            result = subprocess.run(unshare + ["sh", "-c", hide, without, executable],
                                    env=compositor.session(extra), capture_output=True, text=True, timeout=20)
            lines = result.stderr.splitlines()
            check(result.returncode == 1, f"{case}: exit code {result.returncode}, not 1: {result.stderr!r}")
            check(len(lines) == 1 and "qt6-wayland" in lines[0],
                  f"{case}: stderr is not one line naming qt6-wayland: {result.stderr!r}")
    finally:
        shutil.rmtree(without)


def test(executable):
    compositor = Compositor(WESTON)
    try:
        test_starts_and_fills(executable, compositor)
        test_without_the_plugin(executable, compositor)
    finally:
        compositor.stop()


run(test)
