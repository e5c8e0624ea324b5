# SPDX-License-Identifier: MIT
"""What the Orca harness reads from Orca's debug log, as Orca 43 (Debian 12's) and Orca 48 (Debian 13's)
write it: each `SPEECH OUTPUT` line, in the forms that Orca's speech module writes, gives the text that
Orca would speak, and tells the echo of a typed key from the rest. Needs no display."""

import sys

from screenreader import SpeechParser

CONTINUATION = " " * 18

# Orca 48 writes the voice after a space for every utterance, with the voice's family for speech.
VOICE = ("{'established': False, 'family': {'name': None, 'gender': None, 'lang': None, 'dialect': None, "
         "'variant': None}}")
ECHO_VOICE = "{'established': False}"
# What Orca 48 logs before a key's echo, and around the speech for a row that takes the focus.
KEY_EVENT = ["10:12:43.193290 - KEYBOARD EVENT: Not character echoable, setting disabled.",
             "10:12:43.193294 - DEFAULT: Presenting keyboard event",
             "10:12:43.193319 - SPEECH GENERATOR: None voice requested with language='None', dialect=''"]
SPEAK_ROW = "10:12:43.307402 - SPEECH: Speak [000000, {'established': 'False'}, PAUSE, row 1 of 20,001], acss: None"
SERVER = ["10:12:43.309087 - SPEECH DISPATCHER: Speaking '    000000.' as string",
          "10:12:43.309111 - SCRIPT MANAGER: Active script is: listfill (module=orca.scripts.toolkits.Qt.script)",
          "10:12:43.309477 - FOCUS MANAGER: Locus of focus is [list item: ' 000000']",
          "10:12:43.310111 - SPEECH DISPATCHER: Speaking '<speak>    <mark name=\"4:11\"/>000000.</speak>' ",
          CONTINUATION + "ORCA rate 5.0, pitch 5.0, volume 5.0, language C, punctuation: MOST"]

# (name, log lines, the utterances as (text, is key echo)); first Orca 43's forms, then Orca 48's.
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

    ("48: start", ["10:12:40.863607 - SPEECH: Speak 'Screen reader on.' acss: {'established': False}",
                   f"10:12:40.863627 - SPEECH OUTPUT: 'Screen reader on.' {VOICE}"],
     [("Screen reader on.", False)]),
    ("48: speech over lines of the speech server's",
     [SPEAK_ROW, f"10:12:43.309076 - SPEECH OUTPUT: '    000000.' {VOICE}", *SERVER,
      f"10:12:43.311455 - SPEECH OUTPUT: 'row 1 of 20,001.' {VOICE}", *SERVER],
     [("    000000.", False), ("row 1 of 20,001.", False)]),
    ("48: key echo", [*KEY_EVENT, f"10:12:43.193337 - SPEECH OUTPUT: 'left shift' {ECHO_VOICE}",
                      "10:12:43.193346 - SPEECH DISPATCHER: Speaking 'left shift' as string"],
     [("left shift", True)]),
    ("48: echo after speech, then speech",
     [SPEAK_ROW, f"10:12:43.309076 - SPEECH OUTPUT: '    000000.' {VOICE}", *SERVER,
      *KEY_EVENT, f"10:12:50.675947 - SPEECH OUTPUT: '5' {ECHO_VOICE}",
      "10:12:50.675967 - SPEECH DISPATCHER: Speaking '5' as key",
      "10:12:50.676688 - TOTAL PROCESSING TIME: 0.0024",
      "10:12:51.224600 - SPEECH: Speak 'lbStandard button.' acss: None",
      f"10:12:51.224640 - SPEECH OUTPUT: 'lbStandard button.' {VOICE}"],
     [("    000000.", False), ("5", True), ("lbStandard button.", False)]),
    ("48: over three lines", ["10:12:41.734700 - SPEECH: Speak '20,001 rows' acss: None",
                              "10:12:41.734793 - SPEECH OUTPUT: '20,001 rows", CONTINUATION + "3.5 ms",
                              CONTINUATION + f"list 480.1 KB' {VOICE}",
                              "10:12:41.734810 - SPEECH DISPATCHER: Speaking '20,001 rows"],
     [("20,001 rows\n3.5 ms\nlist 480.1 KB", False)]),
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
