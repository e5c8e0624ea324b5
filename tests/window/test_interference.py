# SPDX-License-Identifier: MIT
"""Presses and closes during a 1,000,000-line fill in a real window.

- lbStandard, then lbVirtual while the standard fill runs: the newest press wins. The list must look, row
  for row, as after a plain virtual fill of the same N (compared as pixels at the top, scrolled to the
  middle with the scroll bar and at the end), and the UI thread's CPU time for both presses must be that
  of a plain virtual fill: a standard fill that went on would have made all its lines too, about as
  much again. (Peak memory cannot tell: the standard list shares the data list's lines.)
- Closing the window during a fill, or during a fill started inside another: the program ends with exit
  code 0, and its peak memory shows that the generation stopped at once instead of making its lines.
"""

import os
import time

from Xlib import X
from Xlib.ext import xtest

from harness import Failure, Program, check, run

N = "1000000"
# Where things are in the client area: the list on the left, the panel on the right.
LIST = (0, 0, 190, 158)
BUTTON = {"lbStandard": (190 + 11 + 37, 20 + 12), "lbVirtual": (190 + 11 + 37, 46 + 12)}
FIRST_ROW = (20, 8)
SCROLL_BAR_MIDDLE = (190 - 6, 158 // 2)
# Half of what 1,000,001 lines take (ten or eleven UTF-16 characters and a four-byte offset each).
HALF_THE_LINES_KB = 12 * 1024


def press(program, button, x_button=1):
    """Queues a click without waiting, so that several clicks reach the program together."""
    left, top, _, _ = program.client_rect()
    x, y = BUTTON.get(button, button)
    xtest.fake_input(program.display, X.MotionNotify, x=left + x, y=top + y)
    xtest.fake_input(program.display, X.ButtonPress, x_button)
    xtest.fake_input(program.display, X.ButtonRelease, x_button)


def cpu_ticks(program):
    fields = open(f"/proc/{program.process.pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def ui_thread_seconds(program):
    """The CPU time of the program's UI thread, in nanoseconds from the kernel's own count."""
    pid = program.process.pid
    return int(open(f"/proc/{pid}/task/{pid}/schedstat").read().split()[0]) / 1e9


def memory_kb(program, field):
    for line in open(f"/proc/{program.process.pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise Failure(f"no {field} in /proc status")


def list_image(program):
    x, y, width, height = LIST
    return program.window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data


def settle(program, timeout=60):
    """Waits until the program has stopped working and the list has stopped changing; returns the list."""
    deadline = time.monotonic() + timeout
    last = (cpu_ticks(program), list_image(program))
    while True:
        time.sleep(0.25)
        now = (cpu_ticks(program), list_image(program))
        if now == last:
            return now[1]
        if time.monotonic() > deadline:
            raise Failure(f"the program was still busy after {timeout} s")
        last = now


def start_with_n(executable):
    # Accessible, so that typing N can wait for each key's effect.
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    program.set_n(N)
    settle(program)
    return program


def first_row_drawn(image):
    """Whether the first row has dark (text) pixels: the rows are there and drawn."""
    x0, y0 = 2, 2
    stride = LIST[2] * 4
    for y in range(y0, y0 + 12):
        for x in range(x0, 120):
            b, g, r = image[y * stride + x * 4: y * stride + x * 4 + 3]
            if r + g + b < 3 * 128:
                return True
    return False


def views(program):
    """The list at the top, scrolled to the middle with the scroll bar, and at the end (End key)."""
    top = settle(program)
    check(first_row_drawn(top), "the list shows no rows")
    program.click(*FIRST_ROW)
    selected = settle(program)
    press(program, SCROLL_BAR_MIDDLE, x_button=2)  # a middle click moves the scroll bar's thumb there
    program.display.sync()
    middle = settle(program)
    check(middle != selected, "the scroll bar did not move the rows")
    program.press_key("End")
    end = settle(program)
    check(end != middle, "End did not move to the last row")
    return {"top": top, "middle": middle, "end": end}


def fill_and_look(executable, buttons):
    """Starts the program, presses `buttons` together, and returns the UI thread's CPU time until it has
    settled, with the views of the list."""
    program = start_with_n(executable)
    try:
        before = ui_thread_seconds(program)
        for button in buttons:
            press(program, button)
        program.display.sync()
        settle(program)
        used = ui_thread_seconds(program) - before
        seen = views(program)
        program.close_and_expect_exit_0()
        return used, seen
    finally:
        program.kill()


def test_newest_press_wins(executable):
    # The least of a few plain fills, since a busy machine only ever adds to a thread's time.
    plain = [fill_and_look(executable, ["lbVirtual"]) for _ in range(3)]
    virtual_cpu, expected = min(plain, key=lambda result: result[0])
    both = [fill_and_look(executable, ["lbStandard", "lbVirtual"]) for _ in range(2)]
    both_cpu, seen = min(both, key=lambda result: result[0])
    check(both_cpu < 1.5 * virtual_cpu,
          f"both presses took {both_cpu * 1000:.1f} ms of the UI thread, a plain virtual fill "
          f"{virtual_cpu * 1000:.1f} ms: the overtaken standard fill went on, or lbVirtual was handled only after it")
    for view in expected:
        check(seen[view] == expected[view], f"the list at the {view} differs from a plain virtual fill's")


def wait_with_usage(program, timeout=60):
    """Waits for the program to end; returns its exit code and its peak memory in kB."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(program.process.pid, os.WNOHANG)
        if pid:
            program.process.returncode = os.waitstatus_to_exitcode(status)
            return program.process.returncode, usage.ru_maxrss
        if time.monotonic() > deadline:
            raise Failure(f"the program did not end within {timeout} s of the close")
        time.sleep(0.02)


def test_close_during_fill(executable, buttons):
    program = start_with_n(executable)
    try:
        before = memory_kb(program, "VmHWM")
        for button in buttons:
            press(program, button)
        program.close()
        code, peak = wait_with_usage(program)
        what = " then ".join(buttons)
        check(code == 0, f"closing during {what}: exit code {code}, not 0")
        check(peak - before < HALF_THE_LINES_KB,
              f"closing during {what}: peak memory grew by {peak - before} kB, so the generation went on")
    finally:
        program.kill()


def test(executable):
    test_newest_press_wins(executable)
    for buttons in (["lbStandard"], ["lbVirtual"], ["lbStandard", "lbVirtual"]):
        test_close_during_fill(executable, buttons)


run(test)
