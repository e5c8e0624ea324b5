#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs one test in a desktop session of its own, which nothing else on the machine shares, and takes it
down afterwards: a throwaway home with its XDG folders and a private runtime folder, and as asked an X
server and a D-Bus session bus.

    session.py [--x | --keep-display] [--bus] -- COMMAND [ARGUMENT...]

--x starts Xvfb, which picks a free display number itself and tells it (-displayfd), and claims that
number's lock file as servers given a number do, with a cookie of its own that only this session's clients
hold; --keep-display keeps the display of the desktop around instead
(to watch a test by hand). --bus starts a session bus listening in the runtime folder,
whose address dbus-daemon prints. Nothing is named by a guess, so any number of sessions run side by side.
The command inherits the environment with the session's variables in place of the desktop's around it,
and its exit code is this script's. Whatever the session started that is still running at the end (the
AT-SPI bus, the settings service) is ended with it: this script adopts the orphans of its descendants."""

import argparse
import contextlib
import ctypes
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
# The desktop's variables that would lead a test out of its session.
OUTSIDE = ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS",
           "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "PULSE_SERVER", "XDG_SESSION_TYPE")


class SessionError(Exception):
    pass


SERVERS = []  # the servers that this script started
LOCKS = []  # the display lock files that it wrote: (path, server's pid)


def make_home(root):
    """The home and XDG folders inside `root`: the variables that point at them."""
    variables = {}
    for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"), ("XDG_DATA_HOME", "home/.local/share"),
                      ("XDG_CACHE_HOME", "home/.cache"), ("XDG_RUNTIME_DIR", "runtime")):
        variables[name] = os.path.join(root, sub)
        os.makedirs(variables[name], 0o700, exist_ok=True)
    return variables


def read_line(fd, timeout, what):
    """The first line written to the pipe `fd`, within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while b"\n" not in data:
        if time.monotonic() > deadline:
            raise SessionError(f"no {what} within {timeout} s")
        try:
            chunk = os.read(fd, 256)
        except BlockingIOError:
            time.sleep(0.01)
            continue
        if not chunk:
            raise SessionError(f"no {what}: it ended first")
        data += chunk
    return data.split(b"\n", 1)[0].decode().strip()


def start_with_report(command, what, env, timeout=30, quiet=False):
    """Starts `command`, which writes one line to the file descriptor that replaces "{fd}" in its
    arguments once it is ready; returns the process and that line. `quiet` drops its error output."""
    reading, writing = os.pipe()
    try:
        process = subprocess.Popen([argument.replace("{fd}", str(writing)) for argument in command], env=env,
                                   pass_fds=(writing,), stdin=subprocess.DEVNULL, start_new_session=True,
                                   stderr=subprocess.DEVNULL if quiet else None)
    finally:
        os.close(writing)
    SERVERS.append(process)
    try:
        return process, read_line(reading, timeout, what)
    except SessionError:
        process.kill()
        process.wait()
        raise
    finally:
        os.close(reading)


def claim_display(number, pid):
    """Writes the lock file of display `number` for the server `pid`, as an X server does for the display
    it was given; False if a running server holds it. A server that numbers itself (-displayfd) writes
    none, and without it xvfb-run -a and servers started on that number would take it for free."""
    path = f"/tmp/.X{number}-lock"
    for _ in range(2):
        try:
            fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            try:
                holder = int(open(path).read().strip() or 0)
                os.kill(holder, 0)
                return False
            except (OSError, ValueError):  # the holder has gone: the lock is stale, as X servers judge it
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(path)
                continue
        with os.fdopen(fd, "w") as lock:
            lock.write(f"{pid:10d}\n")
        LOCKS.append((path, pid))
        return True
    return False


def start_x(root, env):
    """Xvfb on a display that it chooses itself, accepting only the cookie in the session's authority file;
    returns the variables that lead clients to it."""
    authority = os.path.join(root, "Xauthority")
    cookie = secrets.token_hex(16)
    # The server takes every cookie in its file, whatever display it is written for; clients look theirs
    # up by display number, which is known only once the server has chosen it.
    server_authority = os.path.join(root, "Xauthority.server")
    for path in (authority, server_authority):
        open(path, "w").close()  # xauth would say that it makes it
    subprocess.run(["xauth", "-q", "-f", server_authority, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie], check=True)
    # Only the abstract socket: binding it is atomic, so the server that gets a number has it alone. The
    # socket file of the same number is not: a server trying that number beside it replaces the file before
    # it finds the number taken, and clients that connect through the file (python-xlib) reach a server
    # that is gone. -noreset: a server resets when its last client leaves, as the program's check that it
    # can open a window does before the test has connected, and closes the connections made meanwhile.
    command = ["Xvfb", "-displayfd", "{fd}", "-auth", server_authority, "-nolisten", "tcp", "-nolisten", "unix",
               "-noreset", "-screen", "0", "1024x768x24"]
    refused = []  # servers on numbers whose lock another holds, kept running until one is claimed
    try:
        for _ in range(10):
            process, number = start_with_report(command, "display number from Xvfb", env, quiet=True)
            if claim_display(number, process.pid):
                break
            refused.append(process)
        else:
            raise SessionError("no display number whose lock was free, in 10 tries")
    finally:
        for process in refused:
            process.kill()
            process.wait()
    display = f":{number}"
    subprocess.run(["xauth", "-q", "-f", authority, "add", display, "MIT-MAGIC-COOKIE-1", cookie], check=True)
    return {"DISPLAY": display, "XAUTHORITY": authority}


def start_bus(root, env):
    """A session bus listening in the session's runtime folder; returns the process and its address."""
    process, address = start_with_report(
        ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address={fd}",
         f"--address=unix:dir={env['XDG_RUNTIME_DIR']}"], "address from dbus-daemon", env)
    return process, {"DBUS_SESSION_BUS_ADDRESS": address}


def descendants_left():
    """Our children still running: the session's servers and the orphans that we adopted."""
    me = str(os.getpid())
    found = []
    try:
        entries = os.listdir("/proc")
    except FileNotFoundError:  # a root without /proc, as the package test's: only the servers are known
        return [process.pid for process in SERVERS if process.poll() is None]
    for entry in entries:
        if entry.isdigit():
            try:
                fields = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[1] == me and fields[0] != "Z":
                found.append(int(entry))
    return found


def end_everything(timeout=5):
    """Asks every child left to end, then kills those that have not within `timeout` seconds, and reaps."""
    for sig, wait in ((signal.SIGTERM, timeout), (signal.SIGKILL, timeout)):
        for pid in descendants_left():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + wait
        while descendants_left() and time.monotonic() < deadline:
            time.sleep(0.02)
            reap()
    reap()


def release_locks():
    """Removes the lock files written, once their servers have ended."""
    for path, pid in LOCKS:
        with contextlib.suppress(OSError, ValueError):
            if int(open(path).read().strip()) == pid:
                os.unlink(path)


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--x", action="store_true", help="start an X server (Xvfb)")
    parser.add_argument("--keep-display", action="store_true", help="keep the display of the desktop around")
    parser.add_argument("--bus", action="store_true", help="start a D-Bus session bus")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no command to run")

    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
    # ctest ends a test that runs out of time with SIGTERM: the session is taken down all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    root = tempfile.mkdtemp(prefix="listfill-session-")
    try:
        kept = ("DISPLAY", "XAUTHORITY") if options.keep_display and not options.x else ()
        env = {name: value for name, value in os.environ.items() if name not in OUTSIDE or name in kept}
        if kept and "XAUTHORITY" not in env and "HOME" in env:
            env["XAUTHORITY"] = os.path.join(env["HOME"], ".Xauthority")  # where clients look with the old home
        env.update(make_home(root))
        if options.x:
            env.update(start_x(root, env))
        if options.bus:
            env.update(start_bus(root, env)[1])
            env["LISTFILL_ISOLATED_SESSION"] = "1"  # for scripts that would otherwise make a session of their own
        test = subprocess.Popen(command, env=env)
        try:
            return test.wait()
        finally:
            if test.poll() is None:
                test.terminate()
                test.wait()
    except SessionError as error:
        print(f"FAILED: the test's session did not start: {error}", file=sys.stderr)
        return 1
    finally:
        end_everything()
        release_locks()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
