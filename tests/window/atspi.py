# SPDX-License-Identifier: MIT
"""The running program as a screen reader sees it: finding its objects on the AT-SPI bus and pressing
its buttons through their actions.

Needs a session bus, on which the AT-SPI bus is started on demand (window_test's SESSION_BUS, or
session.py --bus)."""

import os
import sys

# The AT-SPI bus of this session, never one that a desktop around the test points at.
os.environ.pop("AT_SPI_BUS_ADDRESS", None)
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    sys.exit("FAILED: no D-Bus session; run this under tests/window/session.py --bus")

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from harness import check, wait_until  # noqa: E402


def find_application(name, pid=None):
    """The application called `name` on the AT-SPI bus, and if `pid` is given, the one of that process."""
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        try:
            if (application is not None and application.get_name() == name
                    and (pid is None or application.get_process_id() == pid)):
                return application
        except GLib.Error:  # it went away while we looked at it
            pass
    return None


def find(root, role, name=None):
    """The first object below root with this role (and name), searched breadth first. Objects that manage
    their descendants, such as the list with its rows, are not searched: they may have a million."""
    pending = [root]
    while pending:
        node = pending.pop(0)
        if node.get_role() == role and (name is None or node.get_name() == name):
            return node
        if node.get_state_set().contains(Atspi.StateType.MANAGES_DESCENDANTS):
            continue
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                pending.append(child)
    return None


def has_state(accessible, state):
    return accessible.get_state_set().contains(state)


def text(accessible):
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def status_bar(application, timeout=10):
    """The window's label that tells each fill's outcome, as a screen reader finds it: a status bar, named
    for what it tells; waits for it up to `timeout` seconds."""
    return wait_until(lambda: find(application, Atspi.Role.STATUS_BAR), timeout, "the label as a status bar")


def status_text(status):
    """What the label says now: the status bar's description (its name is what it tells, not its text)."""
    return status.get_description()


def press(button):
    check("Action" in button.get_interfaces(), f"{button.get_name()!r} has no action interface")
    names = [Atspi.Action.get_action_name(button, i) for i in range(Atspi.Action.get_n_actions(button))]
    check("Press" in names, f"{button.get_name()!r} has no Press action, only {names}")
    Atspi.Action.do_action(button, names.index("Press"))
