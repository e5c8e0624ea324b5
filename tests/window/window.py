# SPDX-License-Identifier: MIT
"""What the memory and session tests share about listfill's window, on top of harness and atspi: typing N
into its entry, telling when it has stopped working, and finding it, its list and its rows over AT-SPI.
Importing it needs a session bus, as AT-SPI does."""

import time

# Importing atspi checks for the session bus and keeps the AT-SPI bus this session's own.
import atspi
from atspi import Atspi  # noqa: F401
from harness import BUTTON, LIST, Failure  # noqa: F401


def set_n(program, text):
    """Types N into the number entry as a user does, and leaves it with Tab."""
    program.set_n(text)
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
    return atspi.find_application("listfill")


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
    list_box = atspi.find(application, Atspi.Role.LIST)
    if list_box is None:
        raise Failure("the list is not found over AT-SPI")
    return list_box


def row_count(list_box):
    """The list's rows, as its table counts them: its rows are no children."""
    return Atspi.Table.get_n_rows(list_box)


def row_name(list_box, index):
    return Atspi.Table.get_accessible_at(list_box, index, 0).get_name()
