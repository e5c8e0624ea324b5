# SPDX-License-Identifier: MIT
"""What the memory tests share: capping a running program's address space with prlimit, and telling from
outside whether it shows a message box, which message, and how many rows its list has. A message box is a
new top-level window; its text and the list's rows are read over AT-SPI. Importing it needs a session bus,
as AT-SPI does."""

import subprocess

from Xlib import X

from harness import Failure, wait_until
from window import Atspi, descendants, find_application, find_list, row_count, wait_idle

# The messages of memory that ran out and of a row the list could not take: in English under the tests'
# C locale, and in Japanese under a Japanese one.
MESSAGES = ("Out of memory", "The line cannot be inserted")
JAPANESE_MESSAGES = ("メモリが不足しています", "行を挿入できません")


def status_kb(program, field):
    for line in open(f"/proc/{program.process.pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise Failure(f"no {field} in /proc status")


def limit(program, spare_mb):
    """Caps the address space at what the program uses now plus spare_mb; None lifts the cap. Only the
    soft limit: it is what allocations meet, and lifting it needs no privilege."""
    if spare_mb is None:
        value = "unlimited"
    else:
        value = str((status_kb(program, "VmSize") + spare_mb * 1024) * 1024)
    subprocess.run(["prlimit", f"--pid={program.process.pid}", f"--as={value}:"], check=True)


# A fill of this many lines, pressed with no cap, gives back the memory of the large fills before it. The
# program keeps some of what a large fill used once the next one has replaced it, and a large fill pressed
# under cap_short() right after large ones may find room there without asking for more, and not run out.
GIVE_BACK_N = 10000


def cap_short(program):
    """Caps the address space below what the program uses now: nothing more fits until the program gives
    back the room it keeps for the report, which is then all the room there is. A 1,000,000-line fill
    pressed next, after one of GIVE_BACK_N lines, runs out of memory."""
    limit(program, -4)




def message_windows(program):
    """The program's top-level windows on the screen besides its main window: its message boxes."""
    found = []
    for window in program.root.query_tree().children:
        try:
            if window.get_attributes().map_state == X.IsViewable and window.get_wm_name() == "listfill":
                found.append(window)
        except Exception:  # the window went away while we looked at it
            pass
    return found


def alive(program, what):
    code = program.process.poll()
    if code is not None:
        raise Failure(f"the program died {what} (exit status {code})")


def outcome(program, what, timeout=90):
    """Waits until a message box is up ("message") or the program has gone idle ("idle")."""
    def message_up():
        alive(program, what)
        return bool(message_windows(program))
    return "message" if wait_idle(program, timeout, stop=message_up) else "idle"


def answering_application(what):
    """The program on the AT-SPI bus; it must answer, as a program that hangs does not."""
    application = find_application()
    if application is None:
        raise Failure(f"the program does not answer over AT-SPI after {what}: it hangs")
    return application


def shown_message(what):
    """The text of the message box on the screen, over AT-SPI."""
    for node in descendants(answering_application(what)):
        if node.get_role() == Atspi.Role.LABEL and node.get_name() in MESSAGES + JAPANESE_MESSAGES:
            return node.get_name()
    return None


def rows_shown(what):
    return row_count(find_list(answering_application(what)))


def dismiss_message(program, what):
    """Presses Return in the message box and waits until it has gone."""
    program.press_key("Return")
    wait_until(lambda: not message_windows(program), 20, f"the message box to go after {what}")
