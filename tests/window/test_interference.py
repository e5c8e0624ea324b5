# SPDX-License-Identifier: MIT
"""Presses and closes during a 1,000,000-line fill in a real window.

- lbStandard, then lbVirtual while the standard fill runs: the newest press wins. The list must look, row
  for row, as after a plain virtual fill of the same N (compared as pixels at the top, scrolled to the
  middle with the scroll bar and at the end); the label must tell what a plain virtual fill's tells, its
  rows and the list's memory (all but the time); and the program's peak memory must have grown no more
  than in a plain virtual fill: a standard fill that went on after being taken over would have gone on
  appending its lines to the data list, past the room reserved for N, and handed them to the list last.
  These are counts and memory, which a busy machine cannot move, where the time the fills took can; that
  the taken-over fill makes no line more is counted exactly in reentry_test.
- Closing the window during a fill, or during a fill started inside another: the program ends with exit
  code 0, and its peak memory shows that the generation stopped at once instead of making its lines.

The label is read over AT-SPI; needs a session bus.
"""

import os
import time

from Xlib import X
from Xlib.ext import xtest

from atspi import find_application, status_bar, status_text
from harness import Failure, Program, check, run, wait_until

N = "1000000"
# Where things are in the client area: the list on the left, the panel on the right.
LIST = (0, 0, 190, 158)
BUTTON = {"lbStandard": (190 + 11 + 37, 20 + 12), "lbVirtual": (190 + 11 + 37, 46 + 12)}
FIRST_ROW = (20, 8)
SCROLL_BAR_MIDDLE = (190 - 6, 158 // 2)
# Less than the 13.4 MiB that 1,000,001 lines take (ten or eleven Latin-1 characters, a byte each, and a
# four-byte offset each), more than a fill stopped at once grows by: the pages that the page helpers map
# in ahead of the lines (4 MiB in each buffer) and those of the paint.
BELOW_THE_LINES_KB = 12 * 1024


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


def label_text(program):
    """What the label says now, read over AT-SPI."""
    application = wait_until(lambda: find_application("listfill", program.process.pid), 20, "listfill on AT-SPI")
    return status_text(status_bar(application))


def without_time(summary):
    """The label's summary without the time, its one line that a busy machine moves."""
    lines = summary.splitlines()
    return [line for line in lines if not line.endswith(" ms")]


def fill_and_look(executable, buttons):
    """Starts the program, presses `buttons` together, and returns how much its peak memory grew, what the
    label said once it had settled, and the views of the list."""
    program = start_with_n(executable)
    try:
        before = memory_kb(program, "VmHWM")
        for button in buttons:
            press(program, button)
        program.display.sync()
        settle(program)
        grown = memory_kb(program, "VmHWM") - before
        said = label_text(program)
        seen = views(program)
        program.close_and_expect_exit_0()
        return grown, said, seen
    finally:
        program.kill()


def test_newest_press_wins(executable):
    plain_grown, plain_said, expected = fill_and_look(executable, ["lbVirtual"])
    # The label must tell the plain fill's rows, or two labels that tell nothing would compare equal.
    check(without_time(plain_said)[:1] == [f"{int(N) + 1:,} rows"],
          f"after a plain virtual fill the label says {plain_said!r}, not the rows it holds")
    grown, said, seen = fill_and_look(executable, ["lbStandard", "lbVirtual"])
    for view in expected:
        check(seen[view] == expected[view], f"the list at the {view} differs from a plain virtual fill's")
    check(without_time(said) == without_time(plain_said),
          f"lbStandard then lbVirtual: the label says {said!r}, after a plain virtual fill {plain_said!r}")
    check(grown < plain_grown + BELOW_THE_LINES_KB,
          f"lbStandard then lbVirtual: peak memory grew by {grown} kB, in a plain virtual fill by {plain_grown} kB: "
          "the standard fill went on after it was taken over")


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


# The close is sent with the clicks, but on a busy machine the program's X reader may read it only once
# a 1,000,000-line fill has already ended, so that the close did not come during it. A generation that
# goes on after the close makes its lines every time; a close that came late, only now and then.
CLOSE_ATTEMPTS = 5


def close_during_fill(executable, buttons):
    """Presses `buttons`, closes at once; returns the exit code and how far the peak memory grew, in kB."""
    program = start_with_n(executable)
    try:
        before = memory_kb(program, "VmHWM")
        for button in buttons:
            press(program, button)
        program.close()
        code, peak = wait_with_usage(program)
        return code, peak - before
    finally:
        program.kill()


def test_close_during_fill(executable, buttons):
    what = " then ".join(buttons)
    grown = []
    for _ in range(CLOSE_ATTEMPTS):
        code, grew = close_during_fill(executable, buttons)
        check(code == 0, f"closing during {what}: exit code {code}, not 0")
        grown.append(grew)
        if grew < BELOW_THE_LINES_KB:
            return
    raise Failure(f"closing during {what}: peak memory grew by {grown} kB in {CLOSE_ATTEMPTS} runs, so the "
                  "generation went on")


def test(executable):
    test_newest_press_wins(executable)
    for buttons in (["lbStandard"], ["lbVirtual"], ["lbStandard", "lbVirtual"]):
        test_close_during_fill(executable, buttons)


run(test)
