# SPDX-License-Identifier: MIT
"""The cost label in the user's language, in the real program as a screen reader reads it: under a
Japanese locale its words are Japanese, under the C locale English, and in both its figures group their
digits; the window's title and the buttons' captions stay as they are. The Japanese locale is compiled
for the test with localedef, so that the machine needs none installed.

Needs a session bus, on which the AT-SPI bus is started on demand."""

import os
import re
import subprocess
import tempfile

from atspi import Atspi, find, find_application, press
from harness import Program, check, run, wait_until

CASES = [
    # LANG, the label's lines after lbVirtual with the entry's 50,000
    ("ja_JP.UTF-8", "50,001 行", "リスト 0 B"),
    ("C", "50,001 rows", "list 0 B"),
]


def compile_japanese_locale(directory):
    """Compiles ja_JP.UTF-8 into `directory`, for LOCPATH; localedef fails with warnings it can ignore."""
    subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(directory, "ja_JP.UTF-8")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(os.path.exists(os.path.join(directory, "ja_JP.UTF-8", "LC_CTYPE")),
          "localedef could not compile ja_JP.UTF-8 (is the locales package installed?)")


def label_after_virtual_fill(executable, lang, first, last):
    program = Program(executable, env={"LANG": lang, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        application = wait_until(lambda: find_application("listfill"), 20, f"listfill on the AT-SPI bus ({lang})")
        virtual = wait_until(lambda: find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual"), 10,
                             f"a button captioned lbVirtual ({lang})")
        check(find(application, Atspi.Role.PUSH_BUTTON, "lbStandard") is not None,
              f"no button captioned lbStandard ({lang})")
        label = find(application, Atspi.Role.LABEL)
        check(label is not None, f"the cost label is not found ({lang})")
        press(virtual)
        lines = wait_until(lambda: (lambda text: len(text) == 3 and text)(label.get_name().split("\n")), 60,
                           f"the label's three lines after lbVirtual ({lang}), not {label.get_name()!r}")
        check(lines[0] == first, f"the label's first line is {lines[0]!r}, not {first!r}, under LANG={lang}")
        check(re.fullmatch(r"\d+(\.\d)? ms", lines[1]) is not None, f"the time reads {lines[1]!r} under LANG={lang}")
        check(lines[2] == last, f"the label's last line is {lines[2]!r}, not {last!r}, under LANG={lang}")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


def test(executable):
    for name in [name for name in os.environ if name.startswith("LC_")] + ["LANGUAGE"]:
        os.environ.pop(name, None)
    with tempfile.TemporaryDirectory() as locales:
        compile_japanese_locale(locales)
        os.environ["LOCPATH"] = locales
        for lang, first, last in CASES:
            label_after_virtual_fill(executable, lang, first, last)


run(test)
