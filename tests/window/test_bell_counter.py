# SPDX-License-Identifier: MIT
"""What the tests' bell counter (harness.BellCounter) hears: every Bell request that a client sends, each
counted once, also where several reach the X server at once and where no client writes or asks for
anything after them, as a program that rings and then waits for its next key does. Needs an X server
and no program."""

from Xlib import display

from harness import BellCounter, check, run

# (name, bells rung before one flush, in turn)
CASES = [
    ("one bell", [1]),
    ("two bells that reach the server together", [2]),
    ("a bell, then two together", [1, 2]),
    ("three rounds of one", [1, 1, 1]),
]


def check_case(name, rounds):
    bells = BellCounter()
    ringer = display.Display()
    try:
        rung = 0
        for round_of_bells in rounds:
            for _ in range(round_of_bells):
                ringer.bell(0)
            ringer.flush()  # no reply asked for: nothing more reaches this client or any other
            rung += round_of_bells
            bells.wait_for(rung, 10, f"{name}: {rung} bells")
        print(f"{name}: heard {bells.count}")
    finally:
        ringer.close()
        bells.close()


def check_parsing():
    """Requests of other kinds and of other lengths, and another byte order, are not bells."""
    cases = [
        ("a bell", bytes([104, 0, 1, 0]), False, 1),
        ("two bells in the other byte order", bytes([104, 0, 0, 1, 104, 0, 0, 1]), True, 2),
        ("a longer request, then a bell", bytes([98, 0, 2, 0, 104, 104, 104, 104, 104, 0, 1, 0]), False, 1),
        ("no request", b"", False, 0),
    ]
    for name, data, swapped, expected in cases:
        found = BellCounter.bells_in(data, swapped)
        check(found == expected, f"{name}: {found} bells counted, not {expected}")


def test(_executable):
    check_parsing()
    for name, rounds in CASES:
        check_case(name, rounds)


run(test)
