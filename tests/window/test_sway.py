# SPDX-License-Identifier: MIT
"""The window under a Wayland compositor, sway, with keys typed through its virtual keyboard and the
screen read from its screenshots: Return and the keypad's Enter on a focused button press it, filling the
list (rows read over AT-SPI); the focus on the list's current row, on each button and on the entry changes
by 3 to 1 or more at least as many pixels as a band two pixels wide along its edges, in a solid outline;
the entry's step buttons show their arrows; and a number
pasted from the clipboard with digit groups and a line break around it fills with that number. The outline
and the arrows under the default palette, at 200 % (the output's scale) and under a dark palette (Qt's GTK
platform theme with Adwaita's dark variant), with the list's place on the AT-SPI bus in the screen's
pixels; the keys, the first Down in the list and the paste once.

Needs a session bus, on which the AT-SPI bus is started on demand, and no X display."""

import subprocess
import time

from atspi import Atspi, find, find_application, has_state, press, text
from focus import arrow_rows, luminance, outline_failures, points
from harness import BUTTON_RECT, ENTRY_RECT, LIST, STEP_BUTTONS, check, run, wait_until
from sway import Sway

ROW_HEIGHT = 12


CASES = [
    # name, the output's scale, the program's environment (GTK's own accessibility off: it would show the
    # program twice)
    ("default palette", 1, {}),
    ("200 %", 2, {}),
    ("dark palette", 1, {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark", "NO_AT_BRIDGE": "1"}),
]


def scaled(rect, scale):
    return tuple(value * scale for value in rect)


class Window:
    """The program on the compositor, found over AT-SPI and in sway's tree."""

    def __init__(self, executable, compositor, env=None):
        self.compositor = compositor
        self.process = subprocess.Popen([executable], env=compositor.session({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                                                                              **(env or {})}))
        application = wait_until(lambda: find_application("listfill", self.process.pid), 20, "listfill on AT-SPI")
        self.list = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        self.entry = find(application, Atspi.Role.SPIN_BUTTON)
        self.buttons = {caption: find(application, Atspi.Role.PUSH_BUTTON, caption) for caption in BUTTON_RECT}
        frame = wait_until(lambda: find(application, Atspi.Role.FRAME), 10, "the window")
        # Keys reach the window once the compositor has given it the keyboard focus, which makes it active.
        wait_until(lambda: has_state(frame, Atspi.StateType.ACTIVE), 10, "the window to be active")
        self.rect = wait_until(lambda: compositor.window_rect("Form1"), 20, "the window in sway's tree")
        check(self.rect[2:] == (284, 158), f"the window is {self.rect[2:]}, not 284 x 158")
        self.wait_focused(self.list, "the list at start")

    def wait_focused(self, accessible, what):
        wait_until(lambda: has_state(accessible, Atspi.StateType.FOCUSED), 10, f"the focus on {what}")

    def wait_rows(self, rows, what):
        wait_until(lambda: Atspi.Table.get_n_rows(self.list) == rows, 60,
                   f"{what} to fill {rows} rows (the list has {Atspi.Table.get_n_rows(self.list)})")

    def picture(self, area):
        """The window once `area` of it has shown the same pixels for 0.3 s."""
        x, y, width, height = area
        last, since = self.compositor.screenshot(self.rect), time.monotonic()
        deadline = since + 10
        while time.monotonic() - since < 0.3:
            check(time.monotonic() < deadline, f"the window kept changing in {area} for 10 s")
            time.sleep(0.05)
            now = self.compositor.screenshot(self.rect)
            if now.crop(x, y, width, height).rows != last.crop(x, y, width, height).rows:
                since = time.monotonic()
            last = now
        return last

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def check_keys_and_focus(executable, compositor, keyboard, case, scale, env):
    window = Window(executable, compositor, env)
    list_area = scaled(LIST, scale)
    button_areas = {caption: scaled(rect, scale) for caption, rect in BUTTON_RECT.items()}
    entry_area = scaled(ENTRY_RECT, scale)
    try:
        first, second = window.buttons["lbStandard"], window.buttons["lbVirtual"]
        if case == "dark palette":
            base = window.picture(list_area).rows[list_area[3] - 4][list_area[2] // 2]
            check(luminance(base) < 0.1, f"{case}: the list's background {base} is not dark: no dark theme here?")
        keyboard.press("Tab")
        window.wait_focused(first, "lbStandard")
        keyboard.press("Return")
        window.wait_rows(50_001, "Return on lbStandard")
        first_focused = window.picture(list_area)
        keyboard.press("Tab")
        window.wait_focused(second, "lbVirtual")
        second_focused = window.picture(button_areas["lbStandard"])
        keyboard.press("Tab")
        window.wait_focused(window.entry, "the entry")
        entry_focused = window.picture(entry_area)
        keyboard.type("20000")  # in place of the text, which Tab selected
        wait_until(lambda: text(window.entry) == "20000", 10, f"the entry to show 20000, not {text(window.entry)!r}")
        keyboard.press("Tab")
        window.wait_focused(window.list, "the list")
        list_focused = window.picture(list_area)
        # On the AT-SPI bus the list lies where the screen shows it in the window, in the screen's pixels.
        box = Atspi.Component.get_extents(window.list, Atspi.CoordType.WINDOW)
        place = (box.x, box.y, box.width, box.height)
        check(place == list_area, f"{case}: the bus places the list at {place} in the window, the screen at {list_area}")

        failures = []
        comparisons = [("the list's current row", first_focused, list_focused, list_area,
                        (list_area[2], ROW_HEIGHT * scale)),
                       ("lbStandard", second_focused, first_focused, button_areas["lbStandard"],
                        button_areas["lbStandard"][2:]),
                       ("lbVirtual", entry_focused, second_focused, button_areas["lbVirtual"],
                        button_areas["lbVirtual"][2:]),
                       ("the entry", second_focused, entry_focused, entry_area, entry_area[2:])]
        failures += outline_failures(comparisons, f"sway, {case}", scale)
        for way, area in STEP_BUTTONS.items():
            counts = arrow_rows(list_focused, scaled(area, scale))
            print(f"sway, {case}, {way} arrow: pixels in each row {counts}")
            if not points(counts, way):
                failures.append(f"no {way} arrow ({counts})")
        check(not failures, f"{case}: " + "; ".join(failures))
        if case != CASES[0][0]:
            return  # the keys and the paste once

        # The first Down goes on from the row with the focus, the first, to the next.
        keyboard.press("Down")
        second_row = Atspi.Table.get_accessible_at(window.list, 1, 0)
        wait_until(lambda: has_state(second_row, Atspi.StateType.SELECTED), 10, "Down to select row 1")
        check(has_state(second_row, Atspi.StateType.FOCUSED), "the row that Down selected has not the focus")

        # Each press fills with another N, so that its rows tell it. Tab goes from the list to lbStandard,
        # lbVirtual and the entry, whose text it selects.
        keyboard.press("Tab", "Tab")
        window.wait_focused(second, "lbVirtual")
        keyboard.press("Return")
        window.wait_rows(20_001, "Return on lbVirtual")
        for n, key, there, caption in ((30000, "KP_Enter", 1, "lbStandard"), (40000, "KP_Enter", 2, "lbVirtual")):
            keyboard.press(*["Tab"] * there)
            window.wait_focused(window.entry, "the entry")
            keyboard.type(str(n))
            wait_until(lambda: text(window.entry) == str(n), 10, f"the entry to show {n}")
            keyboard.press(*["Tab"] * (2 if caption == "lbStandard" else 3))
            window.wait_focused(window.buttons[caption], caption)
            keyboard.press(key)
            window.wait_rows(n + 1, f"{key} on {caption}")
        keyboard.press("Tab")
        # The entry refuses Enter, and a paste from the clipboard reads with its digit groups and without the
        # white space and line break around it.
        window.wait_focused(window.entry, "the entry")
        keyboard.press("Return", "KP_Enter")
        compositor.copy(" 1,000,000\n")
        keyboard.chord("ctrl", "a")
        keyboard.chord("ctrl", "v")
        wait_until(lambda: text(window.entry) == "1,000,000", 10,
                   f"the pasted number to show as 1,000,000 (the entry shows {text(window.entry)!r})")
        check(Atspi.Table.get_n_rows(window.list) == 40_001, "Enter in the entry filled the list")
        press(second)
        window.wait_rows(1_000_001, "lbVirtual after the paste")
    finally:
        window.kill()


def test(executable):
    for case, scale, env in CASES:
        compositor = Sway(scale)
        try:
            check_keys_and_focus(executable, compositor, compositor.keyboard(), case, scale, env)
        finally:
            compositor.stop()


run(test)
