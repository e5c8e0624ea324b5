# SPDX-License-Identifier: MIT
"""Memory that runs out twice in one run, the first time after the window has been left alone for more
than 30 s: each time a 1,000,000-line fill is pressed with the address space capped below what the program
uses, so that only the room it keeps for reporting that is left, and each time the message box must say
"Out of memory", with the program answering and going on. Threads that the toolkit would start
anew then could not start. Before each, a small fill without the cap gives the large fills' memory back
and lets the program take back the room it keeps. Before all that, that room must stay as it is across
many fills, which pump thousands of times: the address space may grow by no more than a few of the C
library's heaps.

Needs a session bus. Not for sanitizer builds, which cannot run under an
address-space limit."""

import time

from harness import Program, check, run, wait_until
from memorylimit import (GIVE_BACK_N, MESSAGES, cap_short, dismiss_message, limit, outcome, rows_shown, shown_message,
                         status_kb)
from window import BUTTON, find_application, set_n, wait_idle

RESERVE_MB = 16  # the room kept for the report
PAINTING_MB = 4  # and for the toolkit's painting; the two may lie side by side, as one mapping
ARENA_MB = 64  # the address space of one of the C library's heaps for threads
IDLE_S = 31  # longer than Qt's thread pool lets an idle thread live by default
# A thread that starts anew needs a new stack, as when the C library has kept none of those that ended.
NO_STACK_CACHE = {"GLIBC_TUNABLES": "glibc.pthread.stack_cache_size=0"}


def kept_mb(program):
    """The room that the program keeps, in MB: the mappings that it may not touch, of the sizes of that
    room's blocks, alone or side by side."""
    sizes = {RESERVE_MB, PAINTING_MB, RESERVE_MB + PAINTING_MB}
    kept = 0
    for line in open(f"/proc/{program.process.pid}/maps"):
        addresses, permissions = line.split()[:2]
        start, end = (int(address, 16) for address in addresses.split("-"))
        if permissions == "---p" and (end - start) % (1 << 20) == 0 and (end - start) >> 20 in sizes:
            kept += (end - start) >> 20
    return kept


def fill(program, button, n, what):
    set_n(program, str(n))
    wait_idle(program)
    program.click(*BUTTON[button])
    check(outcome(program, what) == "idle", f"{what} showed a message with no cap")
    rows = rows_shown(what)
    check(rows == n + 1, f"{what} left {rows} rows, not {n + 1}")


def run_out(program, what):
    """Presses lbStandard for 1,000,000 lines with the address space capped, and dismisses the message."""
    cap_short(program)
    program.click(*BUTTON["lbStandard"])
    result = outcome(program, what)
    limit(program, None)
    check(result == "message", f"{what}: no message box, though memory ran out")
    text = wait_until(lambda: shown_message(what), 20, f"the message box's text after {what}")
    check(text == MESSAGES[0], f"{what}: the message box says {text!r}, not {MESSAGES[0]!r}")
    dismiss_message(program, what)


def test(executable):
    program = Program(executable, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **NO_STACK_CACHE})
    try:
        wait_until(find_application, 20, "listfill on the AT-SPI bus")
        fill(program, "lbStandard", 1000000, "the first fill")
        first_mb = status_kb(program, "VmSize") // 1024
        for turn in range(3):
            for button in ("lbVirtual", "lbStandard"):
                fill(program, button, 1000000, f"{button} in round {turn + 1}")
        grown_mb = status_kb(program, "VmSize") // 1024 - first_mb
        # A thread that the C library gives a heap of its own takes 64 MB of address space at once, which a
        # busy machine makes likelier; a reserve mapped anew at every pump takes gigabytes.
        check(grown_mb < 4 * ARENA_MB, f"the address space grew by {grown_mb} MB over six fills")
        kept = kept_mb(program)
        check(kept == RESERVE_MB + PAINTING_MB,
              f"{kept} MB kept for reports and painting, not {RESERVE_MB + PAINTING_MB}")

        # A small fill gives back the memory of the large ones, so that the next large one needs new memory.
        fill(program, "lbStandard", GIVE_BACK_N, "the fill before the idle time")
        set_n(program, "1000000")
        wait_idle(program)
        time.sleep(IDLE_S)
        run_out(program, f"a fill after {IDLE_S} s idle")

        fill(program, "lbStandard", GIVE_BACK_N, "the fill after the first message")
        check(kept_mb(program) == RESERVE_MB + PAINTING_MB,
              "the room for reports is not taken back after the first report")
        set_n(program, "1000000")
        wait_idle(program)
        run_out(program, "a second fill that runs out")

        program.close()
        code = program.wait_exit(30)
        check(code == 0, f"exit code {code}, not 0")
    finally:
        program.kill()


run(test)
