# SPDX-License-Identifier: MIT
"""The program under a real X session manager (our small one on libSM, sessionmanager.cpp), in a real
window: a session save changes nothing, a log-off that goes ahead ends the program with exit code 0.

- A checkpoint after a virtual fill: every row reads as before, over AT-SPI and on the screen.
- A checkpoint during a 1,000,000-line virtual fill: answered while the fill runs, which goes on to show
  all 1,000,001 rows.
- The save before a log-off, then the log-off cancelled: nothing changes, and the window takes a fill.
- The save before a log-off, then the log-off: the program ends with exit code 0, also during a fill.

Usage: test_session.py <listfill> <sessionmanager>. Needs a session bus."""

import queue
import subprocess
import sys
import threading
import time

from Xlib import X

from harness import Failure, Program, check, run, wait_until
from window import BUTTON, LIST, find_application, find_list, row_count, row_name, set_n, wait_idle

# Checkpoints sent right after a click, until one is answered while the fill runs.
TRIES = 20


class SessionManager:
    """Our session manager, driven through its standard input; what it reports is read line by line."""

    def __init__(self, executable):
        self.process = subprocess.Popen([executable], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        first = self.expect("listening")
        self.address = first.split(" ", 1)[1]

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def expect(self, start, timeout=20):
        """The next reported line, which must begin with `start`."""
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"the session manager heard no {start!r} within {timeout} s")
        check(line.startswith(start), f"the session manager reported {line!r}, not {start!r}")
        return line

    def save(self, command):
        """Asks for a session save and waits until the program has answered it, successfully."""
        self.send(command)
        line = self.expect("save-yourself-done")
        check(line == "save-yourself-done success=1", f"the program answered the {command} with {line!r}")

    def stop(self):
        if self.process.poll() is None:
            self.send("quit")
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()






def rows(list_box, indices):
    """The row count and the names of the rows at `indices`, over AT-SPI."""
    count = row_count(list_box)
    return count, [row_name(list_box, i) for i in indices if i < count]




def list_image(program):
    x, y, width, height = LIST
    return program.window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data




def expected_rows(n, indices):
    return n + 1, [f"    {i:06d}" for i in indices if i <= n]


def start(executable, manager):
    program = Program(executable, env={"SESSION_MANAGER": manager.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    manager.expect("registered")
    application = wait_until(find_application, 20, "listfill on the AT-SPI bus")
    return program, find_list(application)


def log_off(program, manager, what):
    """The save before a log-off, then the log-off: the program must end with exit code 0."""
    manager.save("shutdown")
    manager.send("die")
    code = program.wait_exit(20)
    check(code == 0, f"after a log-off {what} the exit code is {code}, not 0")
    manager.expect("closed")


def test_saves_and_cancelled_log_off(executable, manager):
    program, list_box = start(executable, manager)
    try:
        # A checkpoint after a fill.
        program.click(*BUTTON["lbVirtual"])
        wait_idle(program)
        indices = [0, 1, 25000, 50000]
        check(rows(list_box, indices) == expected_rows(50000, indices), "the virtual fill of 50,000 went wrong")
        painted = list_image(program)
        manager.save("checkpoint")
        wait_idle(program)
        seen = rows(list_box, indices)
        check(seen == expected_rows(50000, indices), f"after a checkpoint the rows read {seen}")
        program.window.clear_area(0, 0, 0, 0, True)  # an expose: the list paints its rows again
        program.display.sync()
        wait_idle(program)
        check(list_image(program) == painted, "after a checkpoint the list paints differently")

        # A checkpoint during a 1,000,000-line fill.
        set_n(program, "1000000")
        wait_idle(program)
        # The fill takes about ten milliseconds: the checkpoint is sent right after the click. The row
        # count is 0 while the fill runs, so a count of 0 read once the checkpoint has been answered shows
        # that it was answered during the fill; it may come before the click is handled, or after the
        # fill, and then it is tried again.
        for _ in range(TRIES):
            program.click(*BUTTON["lbVirtual"])
            manager.save("checkpoint")
            during = row_count(list_box) == 0
            wait_idle(program)
            if during:
                break
        check(during, f"no checkpoint of {TRIES} was answered during the fill")
        indices = [0, 500000, 999999, 1000000]
        seen = rows(list_box, indices)
        check(seen == expected_rows(1000000, indices), f"after a checkpoint during the fill the rows read {seen}")

        # The save before a log-off, then the log-off cancelled.
        manager.save("shutdown")
        seen = rows(list_box, indices)
        check(seen == expected_rows(1000000, indices), f"after the save before a log-off the rows read {seen}")
        manager.send("cancel")
        wait_idle(program)
        seen = rows(list_box, indices)
        check(seen == expected_rows(1000000, indices), f"after a cancelled log-off the rows read {seen}")
        set_n(program, "10000")
        program.click(*BUTTON["lbStandard"])
        wait_idle(program)
        indices = [0, 10000]
        seen = rows(list_box, indices)
        check(seen == expected_rows(10000, indices), f"a fill after a cancelled log-off shows {seen}")

        log_off(program, manager, "after the fills")
    finally:
        program.kill()


def test_log_off_during_fill(executable, manager):
    program, list_box = start(executable, manager)
    try:
        set_n(program, "1000000")
        wait_idle(program)
        program.click(*BUTTON["lbStandard"])
        time.sleep(0.005)
        log_off(program, manager, "during a fill")
    finally:
        program.kill()


def test(executable):
    manager = SessionManager(sys.argv[2])
    try:
        test_saves_and_cancelled_log_off(executable, manager)
        test_log_off_during_fill(executable, manager)
    finally:
        manager.stop()


run(test)
