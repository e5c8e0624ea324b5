# SPDX-License-Identifier: MIT
"""The built program opens its window centred on the screen with a 284 x 158 client area, and ends with
exit code 0 when the window manager closes it. Once the window is up it runs only the threads it needs:
the UI thread, Qt's X event reader, the D-Bus thread of Qt's accessibility bridge and, where Qt's painting
takes its threads from Qt's global pool, one thread there, as toolkit_probe tells of the Qt that runs
(test_toolkit_facts.py checks that against Qt); whatever else start-up ran has ended.

Usage: test_start_and_close.py PROGRAM TOOLKIT_PROBE"""

import os
import subprocess
import sys

from harness import Failure, Program, check, run, wait_until

BASE_THREADS = ["listfill", "QXcbEventQueue", "QDBusConnection"]


def kept_pool_threads(probe):
    """The threads of Qt's pool that the program keeps for painting, on the Qt that runs."""
    result = subprocess.run([probe, "kept"], env={**os.environ, "QT_QPA_PLATFORM": "xcb"}, capture_output=True,
                            text=True, timeout=60)
    check(result.returncode == 0, f"toolkit_probe kept: exit code {result.returncode}: {result.stderr}")
    return int(result.stdout)


def threads(program):
    """The names of the program's threads."""
    names = []
    for task in os.listdir(f"/proc/{program.pid()}/task"):
        try:
            with open(f"/proc/{program.pid()}/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        except FileNotFoundError:  # ended meanwhile
            pass
    return sorted(names)


def test(executable, probe):
    idle_threads = sorted(BASE_THREADS + ["Thread (pooled)"] * kept_pool_threads(probe))
    # Started accessible, so that its UI thread can be asked when it has done its first turn.
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        x, y, width, height = program.client_rect()
        check((width, height) == (284, 158), f"client area is {width} x {height}, not 284 x 158")
        screen_width, screen_height = program.screen_size()
        expected = ((screen_width - width) // 2, (screen_height - height) // 2)
        check((x, y) == expected, f"window at {x},{y}, not centred at {expected[0]},{expected[1]}")
        # Painting gets its threads, and the font configuration's thread ends, in the event loop's first
        # turn; the UI thread answers assistive technology only after it.
        program.entry()
        try:
            wait_until(lambda: threads(program) == idle_threads, 10, "the idle window's threads")
        except Failure:
            check(False, f"the idle window runs the threads {threads(program)}, not {idle_threads}")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


run(lambda executable: test(executable, sys.argv[2]))
