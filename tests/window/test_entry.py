# SPDX-License-Identifier: MIT
"""The number entry used through the X server, as a Japanese input method's user does: full-width digits
typed through XTEST turn into ASCII in the entry and fill the list with that many lines; and a press of
lbVirtual through assistive technology, with the focus still in the entry after typing a number above the
maximum, fills with the maximum and shows it in the entry; a refused key and a refused paste from the X
clipboard ring the X server's bell (heard through the RECORD extension), as does a paste of a number that
the locale does not write so. A number pasted from the X clipboard in the locale's digit groups
("1,000,000", "1.000.000" under a German locale, "10,00,000" under Indian English, "1 000 000" with the
spaces people type under a French one), or with white space and a line break around it, fills with that
number. Rows and text are read over AT-SPI.

Needs a session bus, on which the AT-SPI bus is started on demand."""

import os
import subprocess
import tempfile
import time

from harness import BellCounter, Clipboard, Program, UnicodeKeys, check, run, wait_until
from test_atspi import check_rows, find, find_application, press

from gi.repository import Atspi  # noqa: E402, in the version that test_atspi asks for


def entry_text(entry):
    return Atspi.Text.get_text(entry, 0, Atspi.Text.get_character_count(entry))


def centre(accessible):
    extents = Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def paste(program, entry, copied):
    """Replaces the entry's text with `copied`, pasted from the X clipboard with Ctrl+V."""
    program.focus_entry()
    program.press_chord("Control_L", "a")
    Clipboard(copied)
    before = entry_text(entry)
    program.press_chord("Control_L", "v")
    wait_until(lambda: entry_text(entry) != before, 10, f"the paste of {copied!r} to show in the entry")


def check_pastes(executable, env, unset, cases):
    """Pastes each of `cases` (copied text, what the entry shows, N) into the entry and presses lbVirtual."""
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **env}, unset=unset)
    try:
        application = wait_until(lambda: find_application("listfill", program.pid()), 20, "listfill on AT-SPI")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        virtual = find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual")
        entry = program.entry()
        for copied, shown, n in cases:
            paste(program, entry, copied)
            check(entry_text(entry) == shown, f"pasting {copied!r} shows {entry_text(entry)!r}, not {shown!r}")
            program.click_on_screen(*centre(virtual))
            wait_until(lambda: Atspi.Table.get_n_rows(list_box) == n + 1, 60,
                       f"pasting {copied!r} and clicking lbVirtual to fill {n + 1} rows")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


def test_pastes(executable):
    check_pastes(executable, {}, (), [("1,000,000", "1,000,000", 1_000_000), (" 300000\n", "300000", 300_000),
                                      ("\t25,000 \r\n", "25,000", 25_000)])
    # Each locale's own grouping, and in French the spaces people type for its narrow no-break one.
    by_locale = {
        "de_DE": [("1.000.000", "1.000.000", 1_000_000), ("20.000\n", "20.000", 20_000)],
        "en_IN": [("10,00,000", "10,00,000", 1_000_000), ("2,50,000", "2,50,000", 250_000)],
        "fr_FR": [("1 000 000", "1 000 000", 1_000_000), ("25\u00a0000", "25\u00a0000", 25_000)],
    }
    with tempfile.TemporaryDirectory() as locales:
        unset = [name for name in os.environ if name.startswith("LC_")] + ["LANGUAGE"]
        for name, cases in by_locale.items():
            subprocess.run(["localedef", "-i", name, "-f", "UTF-8", os.path.join(locales, f"{name}.UTF-8")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            check(os.path.exists(os.path.join(locales, f"{name}.UTF-8", "LC_CTYPE")),
                  f"localedef could not compile {name}")
            check_pastes(executable, {"LANG": f"{name}.UTF-8", "LOCPATH": locales}, unset, cases)


def test(executable):
    test_pastes(executable)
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
            bells.wait_for(1, 10, "a bell after a letter key")
            Clipboard("12a3")
            program.press_chord("Control_L", "v")
            bells.wait_for(2, 10, "a bell after pasting 12a3")
            # A number the locale does not write so: a decimal, a middle group of four.
            for turn, refused in enumerate(("20000.0", "1,0000,000"), start=3):
                Clipboard(refused)
                program.press_chord("Control_L", "v")
                bells.wait_for(turn, 10, f"a bell after pasting {refused}")
            time.sleep(0.3)
            check(bells.heard() == 4, f"{bells.count} bells, not 4")
            check(entry_text(entry) == "1000000", f"the entry shows {entry_text(entry)!r} after the refusals")
        finally:
            bells.close()

        program.close_and_expect_exit_0()
    finally:
        program.kill()
        full_width.close()


run(test)
