# SPDX-License-Identifier: MIT
"""Memory short for good in a Wayland session with no X server, under Weston's headless compositor, as
test_memory_short.py checks under X: the address space capped with prlimit at what the program uses plus
SPARE_MB, a 1,000,000-line fill of BUTTON pressed three times in a row, each press showing the
out-of-memory message box and the program living on after it is dismissed; once the cap is lifted, a
10,000-line fill shows all its rows. Everything goes through AT-SPI: the buttons' and the box's Press
actions, the entry's value, the box's text and whether it shows.

Needs a session bus. Not for sanitizer builds, which cannot run under an address-space limit.

Usage: test_memory_short_wayland.py PROGRAM WESTON BUTTON SPARE_MB"""

import subprocess
import sys

from atspi import Atspi, find, find_application, has_state, press
from harness import Failure, check, run, wait_until
from memorylimit import MESSAGES, limit
from test_atspi import check_rows
from weston import Compositor

PRESSES = 3


class Capped:
    """What memorylimit.limit needs of a program: its process."""

    def __init__(self, process):
        self.process = process


def showing(node):
    return node is not None and has_state(node, Atspi.StateType.SHOWING)


def message_box(application):
    """The message box's text and OK button while it shows, or None."""
    pending = [application]
    label = button = None
    while pending:
        node = pending.pop(0)
        if node.get_role() == Atspi.Role.LABEL and node.get_name() in MESSAGES and showing(node):
            label = node
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "OK" and showing(node):
            button = node
        if not node.get_state_set().contains(Atspi.StateType.MANAGES_DESCENDANTS):
            pending.extend(child for child in (node.get_child_at_index(i) for i in range(node.get_child_count()))
                           if child is not None)
    return (label.get_name(), button) if label is not None and button is not None else None


def test(executable):
    weston, button_name, spare_mb = sys.argv[2], sys.argv[3], int(sys.argv[4])
    compositor = Compositor(weston)
    program = subprocess.Popen([executable], env=compositor.session({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}))
    try:
        def alive(what):
            if program.poll() is not None:
                raise Failure(f"the program died {what} (exit status {program.returncode})")

        application = wait_until(lambda: find_application("listfill", program.pid), 20, "listfill on AT-SPI")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        entry = find(application, Atspi.Role.SPIN_BUTTON)
        button = find(application, Atspi.Role.PUSH_BUTTON, button_name)
        check(entry is not None and button is not None, f"the entry or {button_name} is not found")
        Atspi.Value.set_current_value(entry, 1000000)
        wait_until(lambda: Atspi.Value.get_current_value(entry) == 1000000, 10, "the entry to read 1000000")
        for turn in range(1, PRESSES + 1):
            # Short for good: at every press only the spare room more than the program holds now, the room
            # it held back for the report, which the first report gave up, included.
            limit(Capped(program), spare_mb)
            what = f"press {turn} of {button_name} with {spare_mb} MB spare"
            press(button)

            def shown():
                alive(what)
                return message_box(application)
            text, ok = wait_until(shown, 90, f"the message box after {what}")
            check(text == MESSAGES[0], f"{what}: the message box says {text!r}, not {MESSAGES[0]!r}")
            press(ok)
            wait_until(lambda: alive(what) or message_box(application) is None, 20,
                       f"the message box to go after {what}")
        limit(Capped(program), None)

        Atspi.Value.set_current_value(entry, 10000)
        wait_until(lambda: Atspi.Value.get_current_value(entry) == 10000, 10, "the entry to read 10000")
        press(button)
        check_rows(list_box, 10001, f"{button_name} after {PRESSES} presses short of memory")
        alive("after the 10,000-line fill")
    finally:
        program.kill()
        program.wait()
        compositor.stop()


run(test)
