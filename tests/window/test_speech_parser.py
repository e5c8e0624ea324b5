# SPDX-License-Identifier: MIT
"""What the Orca harness reads from Orca's debug log: each `SPEECH OUTPUT` line, in the forms that
Orca's speech module writes, gives the text that Orca would speak, and tells the echo of a typed key
from the rest. Needs no display."""

import sys

from screenreader import SpeechParser

CONTINUATION = " " * 18

# (name, log lines, the utterances as (text, is key echo))
CASES = [
    ("row", ["06:10:01.100200 - SPEECH OUTPUT: '    000003.'{'established': False}"],
     [("    000003.", False)]),
    ("text with a quote and braces", ["06:10:01.100200 - SPEECH OUTPUT: 'it's {1}'{'established': False}"],
     [("it's {1}", False)]),
    ("another voice", ["06:10:01.100200 - SPEECH OUTPUT: 'LB' voice=uppercase{'average-pitch': 7.0}"],
     [("LB", False)]),
    ("key echo", ["06:10:01.100200 - SPEECH OUTPUT: 'left shift ' {'established': False}"],
     [("left shift ", True)]),
    ("character echo", ["06:10:01.100200 - SPEECH OUTPUT: '5' {'established': False}"], [("5", True)]),
    ("a space before every dict", ["06:10:01.100200 - SPEECH OUTPUT: 'Screen reader on.' {'established': False, "
                                   "'family': {'name': None}}",
                                   "06:10:01.100300 - SPEECH OUTPUT: 'tab' {'established': False}"],
     [("Screen reader on.", False), ("tab", True)]),
    ("without a voice", ["06:10:01.100200 - SPEECH OUTPUT: 'Screen reader on.'"], [("Screen reader on.", False)]),
    ("over two lines", ["06:10:01.100200 - SPEECH OUTPUT: 'first",
                        CONTINUATION + "second'{'established': False}",
                        "06:10:01.100300 - SPEECH OUTPUT: 'next'{'established': False}"],
     [("first\nsecond", False), ("next", False)]),
    ("never closed", ["06:10:01.100200 - SPEECH OUTPUT: 'cut off",
                      "06:10:01.100300 - EVENT MANAGER: Queueing focus:",
                      "06:10:01.100400 - SPEECH OUTPUT: 'next'{'established': False}"],
     [("next", False)]),
    ("other lines", ["06:10:01.100200 - SPEECH GENERATOR: Results:",
                     CONTINUATION + "'layered pane'",
                     "06:10:01.100300 - SPEECH: Last spoke 0.0874 seconds ago"], []),
]


def main():
    failures = 0
    for name, lines, expected in CASES:
        parser = SpeechParser()
        got = [said for said in map(parser.feed, lines) if said is not None]
        if got != expected:
            print(f"FAILED: {name}: read {got}, not {expected}", file=sys.stderr)
            failures += 1
    if failures:
        sys.exit(1)
    print("passed")


main()
