# SPDX-License-Identifier: MIT
"""The running program as a screen reader sees it over AT-SPI, from outside the process: it finds the
application, its list, its buttons and its number entry; presses lbVirtual through the button's action
and reads the list's row count, its first and last rows by number and where they lie, and the row at
the list's top; the list has no children, which a screen reader would count as its rows; sets the number entry through its value and does the same after lbStandard.

Needs a session bus, on which the AT-SPI bus is started on demand."""

from atspi import Atspi, find, find_application, press
from harness import Program, check, run, wait_until

DEFAULT_N = 50000


def check_rows(list_box, count, what):
    """Waits until the list has `count` rows, then reads its first and last rows' names by their numbers,
    as plain clients do through the table interface, and the row at the list's top."""
    wait_until(lambda: Atspi.Table.get_n_rows(list_box) == count, 120,
               f"{count} rows after {what} (the list's table has {Atspi.Table.get_n_rows(list_box)})")
    check(Atspi.Table.get_n_columns(list_box) == 1, f"the list's table has not 1 column after {what}")
    first = Atspi.Table.get_accessible_at(list_box, 0, 0)
    last = Atspi.Table.get_accessible_at(list_box, count - 1, 0)
    check(first.get_role() == Atspi.Role.LIST_ITEM, f"row 0 is a {first.get_role_name()}, not a list item")
    check(first.get_name() == "    000000", f"row 0 reads {first.get_name()!r} after {what}")
    expected = f"    {count - 1:06d}"
    check(last.get_name() == expected, f"row {count - 1} reads {last.get_name()!r}, not {expected!r}, after {what}")
    check(last.get_role() == Atspi.Role.LIST_ITEM, f"row {count - 1} is a {last.get_role_name()}")
    place = f"row {count:,} of {count:,}"
    check(last.get_description() in (place, place.replace(",", "")),
          f"row {count - 1} describes itself as {last.get_description()!r}, not {place!r}")

    # A screen reader counts a list's children to tell its rows, reading each, so the list has none; each
    # row tells its place among all of them as its index, and the rows are found where they are drawn.
    check(list_box.get_child_count() == 0, f"the list has {list_box.get_child_count()} children after {what}")
    places = (first.get_index_in_parent(), last.get_index_in_parent())
    check(places == (0, count - 1), f"rows 0 and {count - 1} have the indexes {places} after {what}")
    box = Atspi.Component.get_extents(list_box, Atspi.CoordType.SCREEN)
    hit = Atspi.Component.get_accessible_at_point(list_box, box.x + box.width // 2, box.y + 4, Atspi.CoordType.SCREEN)
    check(hit is not None and hit.get_name() == "    000000",
          f"the row at the list's top reads {hit.get_name() if hit else None!r} after {what}")


def frames(root):
    """The frames at and below root, leaving out what manages its descendants."""
    pending, found = [root], []
    while pending:
        node = pending.pop(0)
        if node.get_role() == Atspi.Role.FRAME:
            found.append(node)
        if not node.get_state_set().contains(Atspi.StateType.MANAGES_DESCENDANTS):
            pending.extend(child for child in (node.get_child_at_index(i) for i in range(node.get_child_count()))
                           if child is not None)
    return found


def test(executable):
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        application = wait_until(lambda: find_application("listfill"), 20, "listfill on the AT-SPI bus")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        standard = find(application, Atspi.Role.PUSH_BUTTON, "lbStandard")
        virtual = find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual")
        entry = find(application, Atspi.Role.SPIN_BUTTON)
        check(standard is not None and virtual is not None, "the buttons lbStandard and lbVirtual are not found")
        check(entry is not None, "the number entry is not found")
        check(Atspi.Table.get_n_rows(list_box) == 0, f"the list starts with {Atspi.Table.get_n_rows(list_box)} rows")
        # The panel that holds the buttons is a plain container, which a screen reader passes over, not
        # a frame without a name inside the window's frame.
        names = [frame.get_name() for frame in frames(application)]
        check(names == ["Form1"], f"the frames are {names}, not the window alone")
        value = Atspi.Value.get_current_value(entry)
        check(value == DEFAULT_N, f"the number entry reads {value}, not {DEFAULT_N}")
        limits = (Atspi.Value.get_minimum_value(entry), Atspi.Value.get_maximum_value(entry))
        check(limits == (10000, 1000000), f"the number entry's range is {limits[0]} to {limits[1]}")

        press(virtual)
        check_rows(list_box, DEFAULT_N + 1, "lbVirtual")

        Atspi.Value.set_current_value(entry, 10000)
        wait_until(lambda: Atspi.Value.get_current_value(entry) == 10000, 10, "the number entry to read 10000")
        press(standard)
        check_rows(list_box, 10001, "lbStandard")

        program.close_and_expect_exit_0()
    finally:
        program.kill()


if __name__ == "__main__":
    run(test)
