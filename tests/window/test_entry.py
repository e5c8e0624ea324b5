# SPDX-License-Identifier: MIT
"""The number entry used through the X server, as a Japanese input method's user does: full-width digits
typed through XTEST turn into ASCII in the entry and fill the list with that many lines; and a press of
lbVirtual through assistive technology, with the focus still in the entry after typing a number above the
maximum, fills with the maximum and shows it in the entry; a refused key and a refused paste from the X
clipboard ring the X server's bell (heard through the RECORD extension). Rows and text are read over AT-SPI.

Needs a session bus, on which the AT-SPI bus is started on demand."""

import time

from harness import BellCounter, Clipboard, Program, UnicodeKeys, check, run, wait_until
from test_atspi import check_rows, find, find_application, press

from gi.repository import Atspi  # noqa: E402, in the version that test_atspi asks for


def entry_text(entry):
    return Atspi.Text.get_text(entry, 0, Atspi.Text.get_character_count(entry))


def centre(accessible):
    extents = Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def test(executable):
    full_width = UnicodeKeys("１２３４５６")
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        application = wait_until(lambda: find_application("listfill"), 20, "listfill on the AT-SPI bus")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        virtual = find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual")
        entry = find(application, Atspi.Role.SPIN_BUTTON)
        check(virtual is not None and entry is not None, "lbVirtual or the number entry is not found")
        check("Text" in entry.get_interfaces(), "the number entry has no text interface")

        program.empty_entry()
        program.type_unicode("１２３４５６", full_width)
        wait_until(lambda: entry_text(entry) == "123456", 10,
                   f"the entry to show 123456 (it shows {entry_text(entry)!r})")
        program.click_on_screen(*centre(virtual))
        check_rows(list_box, 123457, "typing full-width digits and clicking lbVirtual")

        program.empty_entry()
        program.type_into_entry("5000000")
        press(virtual)
        check_rows(list_box, 1000001, "typing 5000000 and pressing lbVirtual through its action")
        check(entry_text(entry) == "1000000", f"the entry shows {entry_text(entry)!r} after the fill, not 1000000")

        # A refused key and a refused paste from the X clipboard each ring the X server's bell once.
        bells = BellCounter()
        try:
            program.focus_entry()
            program.type_keys("x")
            wait_until(lambda: bells.count == 1, 10, f"one bell after a letter key (heard {bells.count})")
            Clipboard("12a3")
            program.press_chord("Control_L", "v")
            wait_until(lambda: bells.count == 2, 10, f"a bell after pasting 12a3 (heard {bells.count - 1})")
            time.sleep(0.3)
            check(bells.count == 2, f"{bells.count} bells, not 2")
            check(entry_text(entry) == "1000000", f"the entry shows {entry_text(entry)!r} after the refusals")
        finally:
            bells.close()

        program.close_and_expect_exit_0()
    finally:
        program.kill()
        full_width.close()


run(test)
