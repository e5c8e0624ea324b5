# SPDX-License-Identifier: MIT
"""The running program as a screen reader sees it over AT-SPI, from outside the process: it finds the
application, its list, its buttons and its number entry; presses lbVirtual through the button's action
and reads the list's row count, its first and last rows by number and its children (the rows in view);
sets the number entry through its value and does the same after lbStandard.

Needs a session bus, on which the AT-SPI bus is started on demand."""

from atspi import Atspi, find, find_application, press
from harness import Program, check, run, wait_until

DEFAULT_N = 50000


def check_rows(list_box, count, what):
    """Waits until the list has `count` rows, then reads its first and last rows' names by their numbers,
    as plain clients do through the table interface, and its children, which are the rows in view."""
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

    # A screen reader walks the children one call each: they are the rows in view, from the top.
    children = [list_box.get_child_at_index(i) for i in range(list_box.get_child_count())]
    check(0 < len(children) < 100, f"the list has {len(children)} children after {what}")
    names = [child.get_name() for child in children]
    expected_names = [f"    {row:06d}" for row in range(len(children))]
    check(names == expected_names, f"the list's children read {names} after {what}")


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
        check(list_box.get_child_count() == 0, f"the list starts with {list_box.get_child_count()} rows")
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
