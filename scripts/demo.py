#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Shows what listfill does where there is no screen to show it on, as scripts/run.sh does on such a
machine: starts the program in a real window, types 1,000,000 into its entry and presses lbStandard, then
lbVirtual, as a user would (XTEST clicks and keys, each key once the entry shows the one before); after
each fill, once the list holds the 1,000,001 rows, prints the three lines of the cost label and saves a
picture of the window; then closes the window, and ends with exit code 0 once the program has.

It needs an X server and a session bus of its own, which tests/window/session.py starts and takes down:

    /usr/bin/python3 tests/window/session.py --x --bus -- /usr/bin/python3 scripts/demo.py \\
        build/program/app/listfill build/demo"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))

from harness import Failure, Program, check, wait_until  # noqa: E402

N = 1000000
BUTTONS = ("lbStandard", "lbVirtual")


def label_lines(text):
    """The cost label's lines once it shows all three, as after a fill."""
    lines = text.split("\n")
    return lines if len(lines) == 3 else None


def show(executable, pictures):
    # The AT-SPI helpers need the session bus: imported only here, once the usage has been checked.
    import atspi
    from window import find_list, row_count, set_n

    os.makedirs(pictures, exist_ok=True)
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        application = wait_until(lambda: atspi.find_application("listfill", program.pid()), 20,
                                 "the program on the AT-SPI bus")
        label = atspi.status_bar(application)
        list_box = find_list(application)
        print(f"typing {N} into the number entry")
        set_n(program, N)
        for button in BUTTONS:
            program.press_button(button)
            program.wait_filled()
            wait_until(lambda: row_count(list_box) == N + 1, 10, f"the list to hold {N + 1} rows after {button}")
            lines = wait_until(lambda: label_lines(atspi.status_text(label)), 10,
                               f"the cost label's three lines after {button}")
            print(f"{button}: {' / '.join(lines)}")
            path = os.path.abspath(os.path.join(pictures, f"{button}.png"))
            program.save_png(path)
            print(f"  the window after {button}: {path}")
        program.close()
        code = program.wait_exit()
        check(code == 0, f"the program ended with exit code {code}, not 0")
        print("window closed, the program ended with exit code 0")
    finally:
        program.kill()


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} <listfill> <folder for the pictures>")
    try:
        show(sys.argv[1], sys.argv[2])
    except Failure as failure:
        sys.exit(f"demo: {failure}")


main()
