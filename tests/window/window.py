# SPDX-License-Identifier: MIT
"""What the memory and session tests share about listfill's window: where its controls are, typing N into
its entry, telling when it has stopped working, and finding it, its list and its rows over AT-SPI. Importing it
needs a session bus, as AT-SPI does."""

import os
import sys
import time

os.environ.pop("AT_SPI_BUS_ADDRESS", None)  # the AT-SPI bus of this session, never a desktop's around it
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    sys.exit("FAILED: no D-Bus session; run this under dbus-run-session")

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402,F401

from harness import Failure  # noqa: E402

# Where things are in the client area: the list on the left, the panel on the right.
LIST = (0, 0, 190, 158)
BUTTON = {"lbStandard": (190 + 11 + 37, 20 + 12), "lbVirtual": (190 + 11 + 37, 46 + 12)}
ENTRY = (190 + 13 + 36, 75 + 10)


def set_n(program, text):
    """Types N into the number entry as a user does, and leaves it with Tab."""
    program.click(*ENTRY)
    program.press_key("End")
    for _ in range(8):
        program.press_key("BackSpace")
    program.type_keys(text)
    program.press_key("Tab")


def cpu_ticks(program):
    fields = open(f"/proc/{program.process.pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_idle(program, timeout=60, quiet=1.0, stop=lambda: False):
    """Waits until the program has used no processor time for `quiet` seconds; returns early, with True,
    once stop() says so."""
    deadline = time.monotonic() + timeout
    last = cpu_ticks(program)
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        if stop():
            return True
        now = cpu_ticks(program)
        if now != last:
            last, quiet_since = now, time.monotonic()
        elif time.monotonic() - quiet_since > quiet:
            return False
    raise Failure(f"the program was still busy after {timeout} s")


def find_application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == "listfill":
            return application
    return None


def descendants(root):
    """Every object below root, breadth first, leaving out the rows of lists that manage them."""
    pending = [root]
    while pending:
        node = pending.pop(0)
        yield node
        if node.get_state_set().contains(Atspi.StateType.MANAGES_DESCENDANTS):
            continue
        pending.extend(child for child in (node.get_child_at_index(i) for i in range(node.get_child_count()))
                       if child is not None)


def find_list(application):
    for node in descendants(application):
        if node.get_role() == Atspi.Role.LIST:
            return node
    raise Failure("the list is not found over AT-SPI")


def row_count(list_box):
    """The list's rows, as its table counts them: its children are only the rows in view."""
    return Atspi.Table.get_n_rows(list_box)


def row_name(list_box, index):
    return Atspi.Table.get_accessible_at(list_box, index, 0).get_name()
