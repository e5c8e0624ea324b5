# SPDX-License-Identifier: MIT
"""A Wayland desktop of a test's own: sway on its headless back end, with a keyboard that types through the
compositor, screenshots, the clipboard, and the windows' places as sway tells them.

    compositor = Sway()
    keyboard = compositor.keyboard()          # a virtual keyboard held for the whole test
    program = subprocess.Popen([...], env=compositor.session())
    keyboard.press("Tab")
    keyboard.type("20000")
    keyboard.chord("ctrl", "v")
    picture = compositor.screenshot(compositor.window_rect("Form1"))
    compositor.stop()

sway refuses to run as root, so root runs it as nobody, in a runtime folder and home of that user's own made
here; the test's programs connect to its socket by its full path. It renders with pixman, needing no GPU,
lets every window float at its own size, and starts no background or bar.

Keys go through wtype's virtual keyboards. wtype reads its standard input to the end before it types, so
each key or text goes through a wtype of its own; and one more, reading an input that stays open, holds a
keyboard on the seat for the whole test: without it, the seat has no keyboard between two keys, and the
window loses the keyboard focus whenever a wtype ends (and the first keys of the next may be lost). Needs sway, wtype, grim and wl-copy (wl-clipboard)."""

import json
import os
import shutil
import subprocess
import tempfile

from focus import Picture
from harness import check, wait_until

NOBODY = 65534
CONFIG = """\
default_border none
default_floating_border none
for_window [title=".*"] floating enable
swaybg_command -
"""


def _as_sway_user():
    """The command prefix that runs sway as a user other than root, and the user's ids."""
    if os.geteuid() != 0:
        return [], os.getuid(), os.getgid()
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"], NOBODY, NOBODY


class Sway:
    def __init__(self, scale=1):
        """`scale`: the output's scale, 2 for 200 %."""
        prefix, uid, gid = _as_sway_user()
        self.root = tempfile.mkdtemp(prefix="listfill-sway-")
        os.chmod(self.root, 0o755)
        self.runtime_dir = os.path.join(self.root, "runtime")
        self.home = os.path.join(self.root, "home")
        for folder in (self.runtime_dir, self.home):
            os.mkdir(folder, 0o700)
            os.chown(folder, uid, gid)
        config = os.path.join(self.home, "config")
        with open(config, "w") as file:
            file.write(CONFIG + f"output * scale {scale}\n")
        os.chown(config, uid, gid)
        self.log = open(os.path.join(self.root, "sway.log"), "w")
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                       "XDG_RUNTIME_DIR": self.runtime_dir, "WLR_BACKENDS": "headless",
                       "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.process = subprocess.Popen([*prefix, "sway", "--config", config], env=environment, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self._children = []
        wait_until(lambda: self._sockets() or self.process.poll() is not None, 20, "sway's sockets")
        check(self.process.poll() is None, f"sway ended with exit code {self.process.returncode}: see {self.log.name}")
        self.socket, self.ipc = self._sockets()

    def _sockets(self):
        names = os.listdir(self.runtime_dir)
        wayland = [name for name in names if name.startswith("wayland-") and not name.endswith(".lock")]
        ipc = [name for name in names if name.startswith("sway-ipc.")]
        if not wayland or not ipc:
            return None
        return os.path.join(self.runtime_dir, wayland[0]), os.path.join(self.runtime_dir, ipc[0])

    def session(self, extra=None):
        """The environment of a program on this compositor, with no X display."""
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WAYLAND_SOCKET")}
        return {**environment, "WAYLAND_DISPLAY": self.socket, "SWAYSOCK": self.ipc, **(extra or {})}

    def _run(self, command, **options):
        return subprocess.run(command, env=self.session(), check=True, timeout=20, **options)

    def keyboard(self):
        """The keyboard, held from now until stop()."""
        keyboard = Keyboard(self)
        self._children.append(keyboard.held)
        return keyboard

    def copy(self, text):
        """Puts `text` on the clipboard, served until stop() or the next copy."""
        process = subprocess.Popen(["wl-copy", "--foreground", "--type", "text/plain;charset=utf-8"],
                                   stdin=subprocess.PIPE, env=self.session())
        process.stdin.write(text.encode())
        process.stdin.close()
        self._children.append(process)

    def tree(self):
        return json.loads(self._run(["swaymsg", "--raw", "-t", "get_tree"], capture_output=True).stdout)

    def window_rect(self, title):
        """The place of the window titled `title` on the output, (x, y, width, height), or None."""
        pending = [self.tree()]
        while pending:
            node = pending.pop()
            if node.get("name") == title and node.get("pid"):
                rect = node["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
            pending += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def screenshot(self, rect):
        """The pixels of the output's rectangle (x, y, width, height), in the compositor's coordinates, at the
        output's scale: twice as many each way at 200 %."""
        x, y, width, height = rect
        data = self._run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"], capture_output=True).stdout
        return Picture.from_ppm(data)

    def stop(self):
        for process in self._children:
            if process.poll() is None:
                process.kill()
            process.wait()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)


class Keyboard:
    """The keys of a test, each through a wtype of its own, beside one held for the whole test."""

    def __init__(self, compositor):
        self.compositor = compositor
        self.held = subprocess.Popen(["wtype", "-"], stdin=subprocess.PIPE, env=compositor.session())

    def _wtype(self, *arguments):
        check(self.held.poll() is None, f"the held wtype ended with exit code {self.held.returncode}")
        self.compositor._run(["wtype", *arguments])

    def press(self, *keys):
        """Presses and releases each of the keys named `keys` in turn, such as "Tab", "Return" or "KP_Enter"."""
        self._wtype(*[argument for key in keys for argument in ("-k", key)])

    def type(self, text):
        self._wtype("--", text)

    def chord(self, modifier, key):
        """Presses `key` while holding `modifier` ("ctrl", "shift", "alt", ...)."""
        self._wtype("-M", modifier, "-k", key, "-m", modifier)
