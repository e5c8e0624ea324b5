# SPDX-License-Identifier: MIT
"""The program under a real limit on the threads its user may run (RLIMIT_NPROC, which counts threads),
for every limit from 1 to 16: each run either shows the window, fills 50,000 and 1,000,000 lines of both
styles right and ends with exit code 0 when closed, or says in one line on standard error that it cannot
start the threads that Qt needs and ends with exit code 1 before any window shows. It must never hang, and
it never keeps a single page helper, since one alone is worse than none.

The limit counts every thread of the user, so each run has a user of its own: a user namespace of its
own (made by a user other than root, since root is not limited), with its own X server, started here as
session.py starts one (on a number that it chooses itself and whose lock is then claimed, on its abstract
socket only), and its own session bus and AT-SPI bus, run by that user outside the namespace, so that only
the program's threads count. The rows are read over that AT-SPI bus, which lets root read it too. Each run
goes in a process of its own, which ends whatever it started, whatever fails; test_thread_refusal.py runs
its runs the same way.

Runs for the different limits go side by side. Needs Xvfb, dbus-run-session, unshare and prlimit, and a
kernel that lets that user make a user namespace."""

import collections
import contextlib
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import Xlib.error
from Xlib import X, display

import session
from harness import BUTTON, Failure, Program, check, run, wait_until

LIMITS = range(1, 17)
UNLIMITED = 64
SIDE_BY_SIDE = 6
FILLS = [(button, n) for button in ("lbStandard", "lbVirtual") for n in (50000, 1000000)]
NOBODY = 65534  # the user whom root hands the program to; the namespace keeps its threads apart
RUN_TIMEOUT = 240


def as_user():
    """The command that runs what follows as the user the program runs as: root hands it to nobody."""
    return [] if os.geteuid() != 0 else ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


class LimitedProgram(Program):
    """The program on a session bus of its own, started by `command` (which ends in the program, and may
    set its limit or its environment first), as the given user if `user`."""

    def __init__(self, command, runtime_dir, user=True):
        # The AT-SPI bus is started first, as a screen reader starts it, and its address kept for reading;
        # the user keeps its own id in the namespace, which the session bus checks. The program's error
        # output goes to a file of its own, apart from the buses'.
        self.name = os.path.basename(command[-1])[:15]
        self.address_file = os.path.join(runtime_dir, "at-spi-address")
        self.stderr_file = os.path.join(runtime_dir, "stderr")
        script = ('dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus '
                  'org.a11y.Bus.GetAddress > "$1" && errors="$2" && shift 2 && exec "$@" 2> "$errors"')
        command = [*(as_user() if user else []), "dbus-run-session", "--", "sh", "-c", script, "sh",
                   self.address_file, self.stderr_file, *command]
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        environment.update(XDG_RUNTIME_DIR=runtime_dir, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # Connected first: the X server resets when its last client leaves, as the program's check that
        # it can open a window does, and a connection made meanwhile is closed by the server.
        self.display = display.Display()
        self.root = self.display.screen().root
        self.window = None
        # Nothing of the program's holds this run's output open: a run that ends early is then told at once.
        self.process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)

    def accessibility_bus(self):
        try:
            return open(self.address_file).read().strip() or None
        except OSError:
            return None

    def end(self):
        """Ends the program if it still runs, and then its session."""
        pid = self.pid()
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def shown(self):
        """Whether the window is on the screen; keeps it once found."""
        if self.window is None:
            self.window = self._find("Form1")
        try:
            return self.window is not None and self.window.get_attributes().map_state == X.IsViewable
        except Xlib.error.BadWindow:
            return False  # gone with the program, whose end is then told by its exit code

    def pid(self):
        """The program's own process: dbus-run-session's child, as unshare and prlimit exec it."""
        name = self.name
        pending = [self.process.pid]
        while pending:
            pid = pending.pop()
            try:
                if open(f"/proc/{pid}/comm").read().strip() == name:
                    return pid
                pending.extend(int(child) for child in open(f"/proc/{pid}/task/{pid}/children").read().split())
            except OSError:
                pass
        return None

    def threads(self):
        pid = self.pid()
        names = []
        try:
            tasks = os.listdir(f"/proc/{pid}/task") if pid else []
        except OSError:
            tasks = []  # it has ended meanwhile, as a program does that says in one line why it cannot start
        for task in tasks:
            try:
                names.append(open(f"/proc/{pid}/task/{task}/comm").read().strip())
            except OSError:
                pass
        return names


# The name of each thread of Qt's pool.
POOLED = "Thread (pooled)"


def reach_list(program, what):
    """The window's list over AT-SPI."""
    # Imported here, in the process of one run only; the AT-SPI bus is then told before it is first used,
    # as it stays the one it first meets.
    from test_atspi import Atspi, find, find_application
    os.environ["AT_SPI_BUS_ADDRESS"] = wait_until(program.accessibility_bus, 20, f"the AT-SPI bus {what}")
    application = wait_until(lambda: find_application("listfill"), 20, f"listfill on the AT-SPI bus {what}")
    return wait_until(lambda: find(application, Atspi.Role.LIST), 10, f"the list {what}")


def check_fills(program, list_box, what):
    """Fills each style at each size, and reads the rows over AT-SPI: their count and the first and last."""
    from test_atspi import check_rows
    for button, n in FILLS:
        program.set_n(str(n))
        program.press_key("Tab")
        program.click(*BUTTON[button])
        check_rows(list_box, n + 1, f"{button} of {n} lines {what}")
        check(program.process.poll() is None, f"the program ended after {button} of {n} lines {what}")


def judge(program, what, idle=()):
    """What the run did, or raises Failure: either the window, every fill right and exit code 0 on
    closing, or one line on threads and exit code 1, before the window showed or once it had: the
    program gives painting its threads after its window appears, and ends so when the system refuses one.
    The fills wait until the program has every thread named in `idle` (those that a run with no thread
    refused had at idle, before its fills), since the AT-SPI bus that they read goes with the program.
    The threads it had then are kept in `program.idle`."""
    def started():
        missing = collections.Counter(idle)
        missing.subtract(program.threads())
        return program.shown() and not +missing

    wait_until(lambda: program.process.poll() is not None or started(), 60,
               f"the window and the threads {list(idle)}, or the program's end {what}")
    list_box = None if program.process.poll() is not None else reach_list(program, what)
    program.idle = program.threads()
    if program.process.poll() is not None:
        lines = open(program.stderr_file).read().splitlines()
        code = program.process.returncode
        check(code == 1, f"exit code {code}, not 1, {what}: {lines}")
        check(len(lines) == 1 and "thread" in lines[0], f"standard error is not one line on threads {what}: {lines}")
        return f"says so, exit code 1: {lines[0]}"
    check_fills(program, list_box, what)
    threads = program.threads()
    program.close()
    code = program.wait_exit(30)
    check(code == 0, f"exit code {code}, not 0, on closing {what}")
    pool = threads.count(POOLED)
    helpers = len(threads) - 1 - pool - sum(name.startswith(("QXcb", "QDBus")) for name in threads)
    check(helpers != 1, f"a single page helper {what}: {threads}")
    return f"window, 4 fills right, exit code 0; {len(threads)} threads: {pool} in Qt's pool, {helpers} page helpers"


@contextlib.contextmanager
def run_place(user=True):
    """A runtime folder and an X server of one run's own, for the program's user; whatever the run
    starts ends with it, whatever fails, and the server's lock is given back."""
    ctypes.CDLL(None, use_errno=True).prctl(session.PR_SET_CHILD_SUBREAPER, 1)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    runtime_dir = tempfile.mkdtemp(prefix="listfill-threads-")
    try:
        if user and os.geteuid() == 0:
            os.chown(runtime_dir, NOBODY, NOBODY)
        variables = session.start_x(runtime_dir, dict(os.environ))
        os.chmod(variables["XAUTHORITY"], 0o644)  # for the program's user
        os.environ.update(variables)
        yield runtime_dir
    finally:
        session.end_everything()
        session.release_locks()
        shutil.rmtree(runtime_dir, ignore_errors=True)


def one_run(executable, limit, idle=()):
    """Returns what the run under `limit` did, or raises Failure; where `idle` is None, the threads that
    the program had at idle, as JSON, instead."""
    with run_place() as runtime_dir:
        command = ["unshare", "--user", "--map-current-user", "prlimit", f"--nproc={limit}", executable]
        program = LimitedProgram(command, runtime_dir)
        try:
            said = judge(program, f"with at most {limit} threads", idle or ())
            if idle is not None:
                return said
            check(said.startswith("window"), f"with at most {limit} threads: {said}")
            return json.dumps(program.idle)
        finally:
            program.end()


def in_a_process(script, *arguments):
    """Runs `script` with `arguments` in a process of its own, since each run reads a bus of its own over
    AT-SPI: whether it passed, and its last line. Its output goes to a file, which nothing left running
    can hold open; a run that outlasts its time is asked to end, which ends what it started."""
    with tempfile.TemporaryFile("w+") as output:
        process = subprocess.Popen([sys.executable, script, *map(str, arguments)], stdout=output,
                                   stderr=subprocess.STDOUT, text=True)
        try:
            process.wait(RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        output.seek(0)
        lines = output.read().strip().splitlines()
    said = lines[-1] if lines else ""
    if process.returncode != 0:
        said = f"exit code {process.returncode}: " + " / ".join(lines[-3:])[-500:]
    return process.returncode == 0, said


def reachable_by_user(executable, folder):
    """The program where the user it runs as can reach it: the build folder may lie in a folder that only
    root may enter, such as one made by mktemp -d, so root hands over a copy in a folder anyone may enter."""
    if os.geteuid() != 0:
        return executable
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, os.path.basename(executable))
    shutil.copy2(executable, copy)
    os.chmod(copy, 0o755)
    return copy


def test(executable):
    if subprocess.run([*as_user(), "unshare", "--user", "--map-current-user", "true"],
                      capture_output=True).returncode != 0:
        print("skipped: this user may not make a user namespace", file=sys.stderr)
        return
    with tempfile.TemporaryDirectory(prefix="listfill-program-") as folder, \
            ThreadPoolExecutor(SIDE_BY_SIDE) as runs:
        executable = reachable_by_user(executable, folder)
        # The threads at idle of a run under a limit far from any it meets.
        passed, idle = in_a_process(__file__, executable, UNLIMITED, "")
        check(passed, f"the run with at most {UNLIMITED} threads: {idle}")
        print(f"{UNLIMITED} threads: at idle {idle}")
        outcomes = list(runs.map(lambda limit: (limit, *in_a_process(__file__, executable, limit, idle)), LIMITS))
    for limit, passed, said in outcomes:
        print(f"{limit:2d} threads: {'' if passed else 'FAILED: '}{said}")
    failed = [limit for limit, passed, _ in outcomes if not passed]
    check(not failed, f"the runs with at most {failed} threads failed")


if __name__ == "__main__" and len(sys.argv) == 4:
    try:
        print(one_run(sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3]) if sys.argv[3] else None))
    except Failure as failure:
        print(f"{failure}")
        sys.exit(1)
elif __name__ == "__main__":
    run(test)
