# SPDX-License-Identifier: MIT
"""The buttons from the keyboard through the X server, and the entry's step buttons as seen and clicked:
Return and the keypad's Enter on a focused button press it, each filling the list the button's way (rows
read over AT-SPI), while in the entry they only ring the bell. Under each style that Qt has here (Fusion,
Windows) and the desktop's default, each step button shows an arrow pointing its way, read pixel by pixel
from a screenshot, and a click on it steps the entry by 1,000.

Needs a session bus, on which the AT-SPI bus is started on demand."""

from atspi import Atspi, find, find_application, has_state, text
from focus import Picture, arrow_rows, points
from harness import ENTRY, STEP_BUTTONS, BellCounter, Program, check, run, wait_until

STYLES = [("Fusion", ["-style", "Fusion"]), ("Windows", ["-style", "Windows"]), ("the default", [])]


def started(executable, args=()):
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}, args=args)
    application = wait_until(lambda: find_application("listfill", program.pid()), 20, "listfill on AT-SPI")
    return program, application


def check_enter(executable):
    program, application = started(executable)
    try:
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list")
        entry = find(application, Atspi.Role.SPIN_BUTTON)
        buttons = {caption: find(application, Atspi.Role.PUSH_BUTTON, caption) for caption in ("lbStandard", "lbVirtual")}
        bells = BellCounter()
        try:
            program.set_n(20000)
            program.press_key("Return")
            program.press_key("KP_Enter")
            bells.wait_for(2, 30, "two bells for Enter in the entry")
        finally:
            bells.close()
        check(Atspi.Table.get_n_rows(list_box) == 0, "Enter in the entry filled the list")
        # Each press fills with another N, so that its rows tell it. From the entry, Tab goes to the list, then
        # to lbStandard and lbVirtual.
        for n, key, caption in ((10000, "Return", "lbStandard"), (11000, "KP_Enter", "lbVirtual"),
                                (12000, "KP_Enter", "lbStandard"), (13000, "Return", "lbVirtual")):
            program.set_n(n)
            for _ in range({"lbStandard": 2, "lbVirtual": 3}[caption]):
                program.press_key("Tab")
            wait_until(lambda: has_state(buttons[caption], Atspi.StateType.FOCUSED), 10, f"{caption} focused")
            program.press_key(key)
            wait_until(lambda: Atspi.Table.get_n_rows(list_box) == n + 1, 60,
                       f"{key} on {caption} to fill {n + 1} rows (the list has {Atspi.Table.get_n_rows(list_box)})")
            check(text(entry) == str(n), f"the entry shows {text(entry)!r} after the fill, not {n}")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


def check_arrows(executable, style, args):
    program, application = started(executable, args)
    try:
        entry = wait_until(lambda: find(application, Atspi.Role.SPIN_BUTTON), 10, "the entry")
        program.wait_still(still=0.3)
        size = program.client_rect()[2:]
        picture = Picture.from_x(program.image((0, 0, *size)), *size)
        for way, area in STEP_BUTTONS.items():
            counts = arrow_rows(picture, area)
            print(f"{style}, {way} arrow: pixels in each row {counts}")
            check(points(counts, way), f"{style}: no {way} arrow ({counts})")
        for way, step in (("up", 1000), ("down", -1000)):
            before = int(text(entry))
            x, y, width, height = STEP_BUTTONS[way]
            program.click(x + width // 2, y + height // 2)
            wait_until(lambda: text(entry) == str(before + step), 10,
                       f"{style}: a click on the {way} arrow to show {before + step} (it shows {text(entry)!r})")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


def test(executable):
    check_enter(executable)
    for style, args in STYLES:
        check_arrows(executable, style, args)


run(test)
