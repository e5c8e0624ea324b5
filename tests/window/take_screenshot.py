# SPDX-License-Identifier: MIT
"""Saves a picture of the window as it starts, for a person to look at:

    /usr/bin/python3 tests/window/session.py --x -- /usr/bin/python3 tests/window/take_screenshot.py \
        build/release/app/listfill window.png"""

import sys

from harness import Program, run


def test(executable):
    program = Program(executable)
    try:
        program.wait_still(still=0.3)  # the first paint has finished
        program.save_png(sys.argv[2])
        program.close()
        program.wait_exit()
    finally:
        program.kill()


run(test)
