# SPDX-License-Identifier: MIT
"""The keyboard focus as a person sees it in a real X window, read from screenshots pixel by pixel: moved
with Tab and Home through the X server, the focus on the list's current row, on its selected row, on each
button and on the entry changes by 3 to 1 or more in contrast at least as many pixels as a band two pixels
wide along the row's or the control's edges, in a solid outline around it, and it goes when the focus goes.
Under the default palette, a dark one (Qt's GTK platform theme with Adwaita's dark variant), GTK's
high-contrast themes (in whatever colours Qt reads of them), the Windows style and at 200 %. Each comparison's figures are printed.

Needs a session bus, on which the AT-SPI bus is started on demand: the focus is awaited over AT-SPI."""

import time

from atspi import Atspi, find, find_application, has_state
from focus import Picture, luminance, outline_failures
from harness import BUTTON, BUTTON_RECT, ENTRY, ENTRY_RECT, LIST, Program, check, run, scaled, set_xft_dpi, wait_until

CASES = [
    # name, Xft.dpi, the program's environment (GTK's own accessibility off: it would show the program twice),
    # its arguments
    ("default palette", 96, {}, []),
    ("dark palette", 96, {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark", "NO_AT_BRIDGE": "1"}, []),
    ("Windows style", 96, {}, ["-style", "Windows"]),
    ("high contrast", 96, {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "HighContrast", "NO_AT_BRIDGE": "1"}, []),
    ("high contrast inverse", 96,
     {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "HighContrastInverse", "NO_AT_BRIDGE": "1"}, []),
    ("200 %", 192, {}, []),
]
ROW_HEIGHT = 12


class Screen:
    """The program's client area as pictures, each once it has stopped changing."""

    def __init__(self, program):
        self.program = program
        self.size = program.client_rect()[2:]

    def picture(self):
        return Picture.from_x(self.program.image((0, 0, *self.size)), *self.size)

    def settled(self, area):
        """The client area once `area` of it has shown the same pixels for 0.3 s (the entry's text cursor,
        which blinks, may lie outside it)."""
        x, y, width, height = area
        last, since = self.picture(), time.monotonic()
        deadline = since + 10
        while time.monotonic() - since < 0.3:
            check(time.monotonic() < deadline, f"the window kept changing in {area} for 10 s")
            time.sleep(0.05)
            now = self.picture()
            if now.crop(x, y, width, height).rows != last.crop(x, y, width, height).rows:
                since = time.monotonic()
            last = now
        return last


def check_case(executable, name, dpi, env, args):
    set_xft_dpi(dpi)
    scale = dpi / 96
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **env}, args=args)
    failures = []
    try:
        application = wait_until(lambda: find_application("listfill", program.pid()), 20, "listfill on AT-SPI")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        entry = find(application, Atspi.Role.SPIN_BUTTON)
        buttons = {caption: find(application, Atspi.Role.PUSH_BUTTON, caption) for caption in BUTTON}
        screen = Screen(program)
        check(tuple(screen.size) == scaled((284, 158), scale), f"{name}: the client area is {screen.size}")

        program.click(*scaled(BUTTON["lbStandard"], scale))
        wait_until(lambda: Atspi.Table.get_n_rows(list_box) == 50_001, 60, f"{name}: lbStandard's rows")
        program.wait_still()
        rows_area = scaled(LIST, scale)
        areas = {caption: scaled(rect, scale) for caption, rect in BUTTON_RECT.items()}
        entry_area = scaled(ENTRY_RECT, scale)

        def focus(key, accessible, area):
            program.press_key(key)
            wait_until(lambda: has_state(accessible, Atspi.StateType.FOCUSED), 10, f"{name}: the focus after {key}")
            return screen.settled(area)

        program.click(*scaled(ENTRY, scale))
        wait_until(lambda: has_state(entry, Atspi.StateType.FOCUSED), 10, f"{name}: the entry to take the focus")
        entry_focused = screen.settled(rows_area)
        list_focused = focus("Tab", list_box, rows_area)
        program.press_key("Home")  # selects the current row, the first: Down would go on to the next
        x, y, width, height = rows_area
        wait_until(lambda: screen.picture().crop(x, y, width, height).rows != list_focused.crop(x, y, width, height).rows,
                   10, f"{name}: Home to select row 0")
        selected_focused = screen.settled(rows_area)
        first_button = focus("Tab", buttons["lbStandard"], areas["lbStandard"])
        second_button = focus("Tab", buttons["lbVirtual"], areas["lbVirtual"])
        entry_again = focus("Tab", entry, entry_area)

        base = entry_focused.rows[rows_area[3] - 4][rows_area[2] // 2]
        if name == "dark palette":
            check(luminance(base) < 0.1, f"{name}: the list's background {base} is not dark: no dark theme here?")
        row = (rows_area[2], ROW_HEIGHT * scale)
        comparisons = [
            ("the list's current row", entry_focused, list_focused, rows_area, row),
            ("the list's selected row", first_button, selected_focused, rows_area, row),
            ("lbStandard", second_button, first_button, areas["lbStandard"], areas["lbStandard"][2:]),
            ("lbVirtual", entry_again, second_button, areas["lbVirtual"], areas["lbVirtual"][2:]),
            ("the entry", second_button, entry_again, entry_area, entry_area[2:]),
        ]
        failures += outline_failures(comparisons, name, scale)
        program.close_and_expect_exit_0()
    finally:
        program.kill()
    return failures


def test(executable):
    failures = []
    for case in CASES:
        failures += check_case(executable, *case)
    check(not failures, "; ".join(failures))


run(test)
