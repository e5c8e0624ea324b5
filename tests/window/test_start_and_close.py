# SPDX-License-Identifier: MIT
"""The built program opens its window centred on the screen with a 284 x 158 client area, and ends with
exit code 0 when the window manager closes it. Once the window is up it runs only the threads it needs:
the UI thread, Qt's X event reader, the D-Bus thread of Qt's accessibility bridge and one thread in Qt's
pool, which painting needs; whatever else start-up ran has ended."""

import os

from harness import Failure, Program, check, run, wait_until

IDLE_THREADS = sorted(["listfill", "QXcbEventQueue", "QDBusConnection", "Thread (pooled)"])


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


def test(executable):
    program = Program(executable)
    try:
        x, y, width, height = program.client_rect()
        check((width, height) == (284, 158), f"client area is {width} x {height}, not 284 x 158")
        screen_width, screen_height = program.screen_size()
        expected = ((screen_width - width) // 2, (screen_height - height) // 2)
        check((x, y) == expected, f"window at {x},{y}, not centred at {expected[0]},{expected[1]}")
        # The pool starts, and the font configuration's thread ends, in the event loop's first turn.
        try:
            wait_until(lambda: threads(program) == IDLE_THREADS, 10, "the idle window's threads")
        except Failure:
            check(False, f"the idle window runs the threads {threads(program)}, not {IDLE_THREADS}")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


run(test)
