# SPDX-License-Identifier: MIT
"""Weston's headless compositor for a test: a Wayland session with no X server."""

import os
import shutil
import subprocess
import tempfile

from harness import check, wait_until


class Compositor:
    """Weston on its headless back end, listening on a socket of its own in a runtime directory of its own."""

    def __init__(self, weston):
        self.runtime_dir = tempfile.mkdtemp(prefix="listfill-wayland-")
        os.chmod(self.runtime_dir, 0o700)
        self.socket = "listfill-test"
        self.log = open(os.path.join(self.runtime_dir, "weston.log"), "w")
        self.process = subprocess.Popen(
            [weston, "--backend=headless-backend.so", f"--socket={self.socket}", "--idle-time=0"],
            env={**os.environ, "XDG_RUNTIME_DIR": self.runtime_dir}, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime_dir, self.socket)) or self.process.poll(),
                   20, "Weston's socket")
        check(self.process.poll() is None, f"Weston ended with exit code {self.process.returncode}")

    def session(self, extra=None):
        """The environment of a program in this Wayland session, with no X display."""
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        return {**environment, "XDG_RUNTIME_DIR": self.runtime_dir, "WAYLAND_DISPLAY": self.socket, **(extra or {})}

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
