# SPDX-License-Identifier: MIT
"""A 1,000,000-line fill of each style when memory really runs out: the running program's address space
is capped with prlimit at what it uses plus a few megabytes, from 0 to 48, and a button is pressed
through the X server. Each run must end with the list showing all 1,000,001 rows, or with a message box
saying "メモリが不足しています" or "行を挿入できません"; the program must not die or hang. The same
window then takes a 10,000-line fill, in every other run still under a limit, and ends with exit code 0
when closed.

What the window shows is read from outside: a message box is a new top-level window, and its text and
the list's row count are read over AT-SPI once the limit has been lifted, since the limit is what is
tested, not the reading. Needs a session bus. Not for sanitizer builds, which cannot run under an
address-space limit.

Usage: test_memory_limit.py PROGRAM [BUTTON [FIRST:END]]: only that button's runs, and of them only those
from index FIRST of the spare sizes up to END; each run starts a program of its own, so parts of the sweep
run side by side."""

import subprocess
import sys

from Xlib import X

from harness import Failure, Program, check, run, wait_until
from window import BUTTON, LIST, Atspi, descendants, find_application, find_list, row_count, set_n, wait_idle

SPARE_MB = (0, 1, *range(2, 49, 2))
MESSAGES = ("メモリが不足しています", "行を挿入できません")
ROWS = 1000001


def status_kb(program, field):
    for line in open(f"/proc/{program.process.pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise Failure(f"no {field} in /proc status")


def limit(program, spare_mb):
    """Caps the address space at what the program uses now plus spare_mb; None lifts the cap. Only the
    soft limit: it is what allocations meet, and lifting it needs no privilege."""
    if spare_mb is None:
        value = "unlimited"
    else:
        value = str((status_kb(program, "VmSize") + spare_mb * 1024) * 1024)
    subprocess.run(["prlimit", f"--pid={program.process.pid}", f"--as={value}:"], check=True)


def message_windows(program):
    """The program's top-level windows on the screen besides its main window: its message boxes."""
    found = []
    for window in program.root.query_tree().children:
        try:
            if window.get_attributes().map_state == X.IsViewable and window.get_wm_name() == "listfill":
                found.append(window)
        except Exception:  # the window went away while we looked at it
            pass
    return found


def alive(program, what):
    code = program.process.poll()
    if code is not None:
        raise Failure(f"the program died {what} (exit status {code})")


def outcome(program, what, timeout=90):
    """Waits until a message box is up ("message") or the program has gone idle ("idle")."""
    def message_up():
        alive(program, what)
        return bool(message_windows(program))
    return "message" if wait_idle(program, timeout, stop=message_up) else "idle"


def answering_application(what):
    """The program on the AT-SPI bus; it must answer, as a program that hangs does not."""
    application = find_application()
    if application is None:
        raise Failure(f"the program does not answer over AT-SPI after {what}: it hangs")
    return application


def shown_message(what):
    """The text of the message box on the screen, over AT-SPI."""
    for node in descendants(answering_application(what)):
        if node.get_role() == Atspi.Role.LABEL and node.get_name() in MESSAGES:
            return node.get_name()
    return None


def rows_shown(what):
    return row_count(find_list(answering_application(what)))


def dismiss_message(program, what):
    """Presses Return in the message box and waits until it has gone."""
    program.press_key("Return")
    wait_until(lambda: not message_windows(program), 20, f"the message box to go after {what}")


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
