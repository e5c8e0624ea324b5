# SPDX-License-Identifier: MIT
"""A 1,000,000-line fill of each style when memory really runs out: the running program's address space
is capped with prlimit at what it uses plus a few megabytes, from 0 to 48, and a button is pressed
through the X server. Each run must end with the list showing all 1,000,001 rows, or with a message box
saying "Out of memory" or "The line cannot be inserted"; the program must not die or hang. The same
window then takes a 10,000-line fill, in every other run still under a limit, and ends with exit code 0
when closed.

What the window shows is read from outside: a message box is a new top-level window, and its text and
the list's row count are read over AT-SPI once the limit has been lifted, since the limit is what is
tested, not the reading. Needs a session bus. Not for sanitizer builds, which cannot run under an
address-space limit.

Usage: test_memory_limit.py PROGRAM [BUTTON [FIRST:END]]: only that button's runs, and of them only those
from index FIRST of the spare sizes up to END; each run starts a program of its own, so parts of the sweep
run side by side."""

import sys

from Xlib import X

from harness import Program, check, run, wait_until
from memorylimit import MESSAGES, alive, dismiss_message, limit, outcome, rows_shown, shown_message
from window import BUTTON, LIST, find_application, set_n

SPARE_MB = (0, 1, *range(2, 49, 2))
ROWS = 1000001


def first_row_drawn(program):
    """Whether the list's first row has dark pixels: the window has painted rows there."""
    x, y, width, height = LIST
    pixels = program.window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
    return any(sum(pixels[(row * width + col) * 4:(row * width + col) * 4 + 3]) < 3 * 128
               for row in range(2, 14) for col in range(2, 120))


def one_run(executable, button, spare_mb, follow_up_limited):
    what = f"{button} with {spare_mb} MB spare"
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        wait_until(find_application, 20, "listfill on the AT-SPI bus")
        set_n(program, "1000000")
        outcome(program, "typing 1000000")
        limit(program, spare_mb)
        program.click(*BUTTON[button])
        result = outcome(program, what)
        limit(program, None)
        if result == "message":
            text = wait_until(lambda: shown_message(what), 20, f"the message box's text after {what}")
            seen = f"message {text}"
            dismiss_message(program, what)
            # A generation that ran out hands nothing over; a copy that ran out keeps the rows it made.
            rows = rows_shown(what)
            if text == MESSAGES[0]:
                check(rows in (0, ROWS), f"{what}: {text}, and the list has {rows} rows, not 0 or {ROWS}")
            else:
                check(rows < ROWS, f"{what}: {text}, yet the list has all {rows} rows")
        else:
            rows = rows_shown(what)
            check(rows == ROWS, f"{what}: no message, and the list has {rows} rows, not {ROWS}")
            seen = "all rows"

        # The same window goes on: it takes a 10,000-line fill and closes.
        set_n(program, "10000")
        if follow_up_limited:
            limit(program, spare_mb)
        program.click(*BUTTON[button])
        after = outcome(program, f"the 10,000-line fill after {what}")
        if follow_up_limited:
            if after == "message":
                dismiss_message(program, f"the 10,000-line fill after {what}")
        else:
            check(after == "idle", f"the 10,000-line fill after {what} showed a message with no limit")
            rows = rows_shown(f"the 10,000-line fill after {what}")
            check(rows == 10001, f"the 10,000-line fill after {what} left {rows} rows")
            check(first_row_drawn(program), f"the list shows no rows after the 10,000-line fill after {what}")
        alive(program, f"after {what}")
        program.close()
        code = program.wait_exit(30)
        check(code == 0, f"closing after {what}: exit code {code}, not 0")
        return seen
    finally:
        program.kill()


def test(executable):
    buttons = sys.argv[2:3] or ["lbStandard", "lbVirtual"]
    first, end = map(int, sys.argv[3].split(":")) if len(sys.argv) > 3 else (0, len(SPARE_MB))
    outcomes = {}
    for button in buttons:
        for index, spare_mb in list(enumerate(SPARE_MB))[first:end]:
            seen = one_run(executable, button, spare_mb, follow_up_limited=index % 2 == 1)
            print(f"{button} {spare_mb:2d} MB spare: {seen}", flush=True)
            outcomes[seen] = outcomes.get(seen, 0) + 1
    print(f"{sum(outcomes.values())} runs: " + ", ".join(f"{n} {seen}" for seen, n in sorted(outcomes.items())))


run(test)
