# SPDX-License-Identifier: MIT
"""Saves a picture of the window as it starts, for a person to look at:
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 take_screenshot.py <listfill> <image.png>"""

import sys
import time

from harness import Program, run


def test(executable):
    program = Program(executable)
    try:
        time.sleep(0.5)  # let the first paint finish
        program.save_png(sys.argv[2])
        program.close()
        program.wait_exit()
    finally:
        program.kill()


run(test)
