# SPDX-License-Identifier: MIT
"""Sway, Debian's Wayland compositor, run headless for a test: on its headless back end with no input
devices (WLR_BACKENDS=headless, WLR_LIBINPUT_NO_DEVICES=1), a configuration of nothing but one output,
and a runtime folder of its own, as a user other than root, which sway refuses to run as: root hands it
to nobody, whose runtime folder this is. Its socket is given to programs as an absolute WAYLAND_DISPLAY,
so that they keep their own runtime folder; root may reach it in nobody's folder.

Keys are typed through wtype's virtual keyboard. One virtual keyboard is kept alive for the whole run
(`Keyboard`): sway takes the keyboard focus from the window whenever the last keyboard goes away, and a
keyboard is what gives a window the focus at all, there being no real one.

    compositor = Sway()
    keyboard = compositor.keyboard()          # held until stop()
    program = subprocess.Popen([...], env=compositor.session())
    keyboard.press("Tab")
    compositor.stop()"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from harness import Failure, check, wait_until

NOBODY = 65534  # the user whom root hands sway to


def as_user():
    """The command that runs what follows as sway's user: root hands it to nobody."""
    return [] if os.geteuid() != 0 else ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


class Sway:
    """Sway, started at once, headless, on a socket in a runtime folder of its own that stop() removes."""

    def __init__(self, width=1024, height=768):
        if not shutil.which("sway"):
            raise Failure("cannot run sway; scripts/deps.sh installs it")
        self.runtime_dir = tempfile.mkdtemp(prefix="listfill-sway-")
        os.chmod(self.runtime_dir, 0o700)
        if os.geteuid() == 0:
            os.chown(self.runtime_dir, NOBODY, NOBODY)
        config = os.path.join(self.runtime_dir, "config")
        with open(config, "w") as out:
            out.write(f"output HEADLESS-1 resolution {width}x{height}\n")
        self.log_path = os.path.join(self.runtime_dir, "sway.log")
        self._log = open(self.log_path, "w")
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SWAYSOCK")}
        environment.update(XDG_RUNTIME_DIR=self.runtime_dir, HOME=self.runtime_dir, WLR_BACKENDS="headless",
                           WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.process = subprocess.Popen([*as_user(), "sway", "--config", config], env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.socket = wait_until(self._socket, 20, "sway's socket")
        self._keyboard = None

    def _socket(self):
        if self.process.poll() is not None:
            raise Failure(f"sway ended with exit code {self.process.returncode}: {self.log()}")
        names = [name for name in os.listdir(self.runtime_dir) if name.startswith("wayland-")
                 and not name.endswith(".lock")]
        return os.path.join(self.runtime_dir, names[0]) if names else None

    def log(self):
        try:
            return open(self.log_path, errors="replace").read()[-2000:]
        except OSError:
            return ""

    def session(self, extra=None):
        """The environment of a program in this Wayland session, with no X display."""
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XAUTHORITY")}
        return {**environment, "WAYLAND_DISPLAY": self.socket, **(extra or {})}

    def keyboard(self):
        """The one virtual keyboard of the run, held from now until stop()."""
        self._keyboard = Keyboard(self)
        return self._keyboard

    def stop(self):
        if self._keyboard:
            self._keyboard.close()
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self._log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Keyboard:
    """Keys typed through wtype. A wtype that reads what to type from its standard input, and is given
    nothing until close(), keeps its virtual keyboard alive meanwhile; each key is then typed by a wtype
    of its own, whose keyboard may come and go."""

    def __init__(self, sway):
        if not shutil.which("wtype"):
            raise Failure("cannot run wtype; scripts/deps.sh installs it")
        self._environment = sway.session()
        self.process = subprocess.Popen(["wtype", "-"], env=self._environment, stdin=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        time.sleep(0.2)
        check(self.process.poll() is None, f"wtype ended at once with exit code {self.process.returncode}")

    def press(self, *keys):
        """Presses and releases each of the keys named `keys` in turn (XKB names: Tab, space, Return)."""
        command = ["wtype"] + [argument for key in keys for argument in ("-k", key)]
        subprocess.run(command, env=self._environment, check=True, timeout=20)

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
