# SPDX-License-Identifier: MIT
"""Memory short for good: the running program's address space is capped with prlimit at what it uses
plus a little, anew before each of three presses in a row of a 1,000,000-line fill. Each press
must show the out-of-memory message box, and the program must live on after each is dismissed: the box
is made once and shown again, as a box made anew with no room would crash in the toolkit. Once the cap is
lifted, a 10,000-line fill must show all its rows, and closing must end with exit code 0. With "ja", the
program runs under ja_JP.UTF-8, and its messages must be in Japanese.

Needs a session bus. Not for sanitizer builds, which cannot run under an address-space limit.

Usage: test_memory_short.py PROGRAM BUTTON SPARE_MB [ja]"""

import os
import sys
import tempfile

from harness import Program, check, compile_japanese_locale, run, wait_until
from memorylimit import JAPANESE_MESSAGES, MESSAGES, alive, dismiss_message, limit, outcome, rows_shown, shown_message
from window import BUTTON, find_application, set_n, wait_idle

PRESSES = 3


def test(executable):
    with tempfile.TemporaryDirectory() as locales:
        if sys.argv[4:5] == ["ja"]:
            compile_japanese_locale(locales)
            unset = [name for name in os.environ if name.startswith("LC_")] + ["LANGUAGE"]
            presses(executable, {"LANG": "ja_JP.UTF-8", "LOCPATH": locales}, unset, JAPANESE_MESSAGES)
        else:
            presses(executable, {}, (), MESSAGES)


def presses(executable, env, unset, messages):
    button, spare_mb = sys.argv[2], int(sys.argv[3])
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **env}, unset=unset)
    try:
        wait_until(find_application, 20, "listfill on the AT-SPI bus")
        set_n(program, "1000000")
        wait_idle(program)
        for press in range(1, PRESSES + 1):
            # Short for good: at every press only the spare room more than the program holds now, the room
            # it held back for the report, which the first report gave up, included.
            limit(program, spare_mb)
            what = f"press {press} of {button} with {spare_mb} MB spare"
            program.click(*BUTTON[button])
            check(outcome(program, what) == "message", f"{what}: no message box, though memory is short")
            text = wait_until(lambda: shown_message(what), 20, f"the message box's text after {what}")
            check(text in messages, f"{what}: the message box says {text!r}, not one of {messages}")
            dismiss_message(program, what)
            alive(program, f"after {what}")
        limit(program, None)

        what = f"the 10,000-line fill after {PRESSES} presses short of memory"
        set_n(program, "10000")
        wait_idle(program)
        program.click(*BUTTON[button])
        check(outcome(program, what) == "idle", f"{what} showed a message with no cap")
        rows = rows_shown(what)
        check(rows == 10001, f"{what} left {rows} rows, not 10001")
        program.close_and_expect_exit_0(30)
    finally:
        program.kill()


run(test)
