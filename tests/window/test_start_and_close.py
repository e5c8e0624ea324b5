# SPDX-License-Identifier: MIT
"""The built program opens its window centred on the screen with a 284 x 158 client area, and ends with
exit code 0 when the window manager closes it."""

from harness import Program, check, run


def test(executable):
    program = Program(executable)
    try:
        x, y, width, height = program.client_rect()
        check((width, height) == (284, 158), f"client area is {width} x {height}, not 284 x 158")
        screen_width, screen_height = program.screen_size()
        expected = ((screen_width - width) // 2, (screen_height - height) // 2)
        check((x, y) == expected, f"window at {x},{y}, not centred at {expected[0]},{expected[1]}")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


run(test)
