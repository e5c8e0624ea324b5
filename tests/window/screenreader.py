# SPDX-License-Identifier: MIT
"""Orca, the screen reader from Debian's package, run for a test: with its default settings in a
throwaway home, on the D-Bus session of the test, speaking through a sound server of its own that plays
into nothing, writing its debug log, from which we read what it spoke (its `SPEECH OUTPUT: '...'` lines;
without a voice it still logs them).

Orca writes its debug file through a block-buffered Python file and never flushes it, so a plain file
shows what Orca said only kilobytes later. Its debug file here is the far end of a pseudo-terminal:
Python buffers a terminal by lines, and a thread reads each line as Orca writes it and notes its time.

`orca --replace` kills every other Orca of the same user, and without --replace Orca refuses to start
beside one; tests that run side by side would kill each other's. So Orca runs in a PID namespace of its
own (unshare), where it sees no other Orca and which ends with unshare; where that is not allowed, it
runs plainly.

Accessibility is switched on as a desktop does: through the `IsEnabled` property of the AT-SPI bus
(`org.a11y.Bus`, interface `org.a11y.Status`) on the session bus. Orca sets it itself when it starts,
but a Qt 6.4 program reads it only when it starts or when the AT-SPI bus appears: one started while
the bus ran with accessibility off stays out of Orca's reach. So `enable_accessibility()` sets it
before the program starts, as a desktop with accessibility on has it at login."""

import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import termios
import threading
import time

from harness import Failure
from session import make_home

# "05:24:04.478401 - SPEECH OUTPUT: 'text'" and, after the closing quote, an optional " voice=NAME" and
# the voice's settings as a Python dict. The echo of a key that was typed has a space before the dict,
# as every message has in newer Orcas, which name the voice's family in the dict of all but the echo.
_SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?( ?)(\{.*\})?\s*$")


def _utterance(match, text):
    return text, match.group(2) == " " and "'family'" not in (match.group(3) or "")


# Orca indents the continuation lines of a multi-line message by 18 spaces.
_CONTINUATION = " " * 18


class SpeechParser:
    """Turns Orca debug log lines, fed one by one, into utterances. A message whose closing quote is
    on a later line (it had a line break) is joined from its continuation lines."""

    def __init__(self):
        self._pending = None

    def feed(self, line):
        """Takes the next line; returns the utterance that it completes, (text, is_key_echo), or None."""
        if self._pending is not None:
            if line.startswith(_CONTINUATION):
                self._pending += "\n" + line[len(_CONTINUATION):]
                match = _SPEECH.search(self._pending.replace("\n", "\x00"))
                if match:
                    self._pending = None
                    return _utterance(match, match.group(1).replace("\x00", "\n"))
                return None
            self._pending = None  # never closed: not a message that we can read
        if "SPEECH OUTPUT: '" in line:
            match = _SPEECH.search(line)
            if match:
                return _utterance(match, match.group(1))
            self._pending = line
        return None


def parse_speech(lines, key_echo=False):
    """The utterances in Orca debug log lines, in order; with key_echo, also the echo of typed keys."""
    parser = SpeechParser()
    return [said[0] for said in map(parser.feed, lines) if said is not None and (key_echo or not said[1])]


def enable_accessibility():
    """Sets the AT-SPI bus's IsEnabled, as a desktop does when the user turns accessibility on, so that
    programs started from now on offer their accessible tree."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 30000, None)


def _can_unshare():
    try:
        return subprocess.run(["unshare", "-c", "--pid", "--fork", "--mount-proc", "true"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def _end_with_parent():
    """In the child before it runs Orca: have it terminated when the test that started it ends, even
    killed, so that no Orca outlives its test."""
    import ctypes
    import signal
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Speech:
    """One utterance: its text, when (time.monotonic()) the harness read it, and whether it only echoes
    a key that was typed ("tab ", "left shift ")."""

    def __init__(self, text, when, echo=False):
        self.text = text
        self.when = when
        self.echo = echo

    def __repr__(self):
        return repr(self.text)


class SoundServer:
    """PulseAudio with a sink that plays into nothing, in the runtime folder of `env`: what Orca's voice
    speaks through, as on a desktop, where speech-dispatcher's voice module waits for a sound server it
    cannot reach. The folder is private, so the machine's own sound server, if any, plays no part."""

    def __init__(self, env):
        self.socket = os.path.join(env["XDG_RUNTIME_DIR"], "pulse", "native")
        try:
            self.process = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                 "--disallow-exit", "--log-target=stderr", "--log-level=error",
                 "-L", "module-null-sink", "-L", "module-always-sink",
                 # The socket's folder is the session's private one: any client there may use it.
                 "-L", "module-native-protocol-unix auth-anonymous=1"],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_end_with_parent)
        except FileNotFoundError as error:
            raise Failure(f"cannot run PulseAudio ({error}); scripts/deps.sh installs it") from None
        deadline = time.monotonic() + 20
        while not os.path.exists(self.socket):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise Failure(f"PulseAudio did not open {self.socket}")
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Orca:
    """Orca, started at once, in a home of its own that stop() removes, with a sound server of its own to
    speak through. `log_path` receives its whole debug log as it comes."""

    def __init__(self, log_path):
        self.home = tempfile.mkdtemp(prefix="listfill-orca-")
        env = dict(os.environ, **make_home(self.home))
        env.pop("AT_SPI_BUS_ADDRESS", None)
        self._sound = SoundServer(env)
        env["PULSE_SERVER"] = "unix:" + self._sound.socket
        self.log_path = log_path
        self._log = open(self.log_path, "w", encoding="utf-8", errors="replace")
        self._lock = threading.Lock()
        self.speech = []  # Speech, in order
        self._parser = SpeechParser()

        master, slave = pty.openpty()
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST  # no "\r\n" for "\n"
        attributes[3] &= ~(termios.ECHO | termios.ICANON)
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        self._master = master
        command = ["orca", "--replace", f"--debug-file={os.ttyname(slave)}"]
        if _can_unshare():
            command = ["unshare", "-c", "--pid", "--fork", "--mount-proc", "--kill-child"] + command
        try:
            self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=slave,
                                            stderr=slave, preexec_fn=_end_with_parent)
        except FileNotFoundError as error:
            self._sound.stop()
            raise Failure(f"cannot run Orca ({error}); scripts/deps.sh installs it") from None
        os.close(slave)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:  # the pseudo-terminal closes when Orca and its children have gone
                chunk = b""
            if not chunk:
                break
            now = time.monotonic()
            buffer += chunk
            *complete, buffer = buffer.split(b"\n")
            for raw in complete:
                self._add(raw.decode("utf-8", "replace").rstrip("\r"), now)
        if buffer:
            self._add(buffer.decode("utf-8", "replace"), time.monotonic())

    def _add(self, line, now):
        with self._lock:
            self._log.write(line + "\n")
            self._log.flush()
            said = self._parser.feed(line)
            if said is not None:
                self.speech.append(Speech(said[0], now, said[1]))

    def mark(self):
        """A position in what Orca has said, for said_since()."""
        with self._lock:
            return len(self.speech)

    def said_since(self, mark, key_echo=False):
        """What Orca said after mark(); with key_echo, also the echo of typed keys."""
        with self._lock:
            return [s for s in self.speech[mark:] if key_echo or not s.echo]

    def last_said(self, count=5):
        """The texts of the last `count` utterances, key echo left out."""
        return [s.text for s in self.said_since(0)[-count:]]

    def alive(self):
        return self.process.poll() is None

    def wait_for(self, predicate, timeout, since=0):
        """Waits until an utterance after `since`, not a key echo, satisfies predicate(text); returns that
        Speech, or None after `timeout` seconds or when Orca has ended."""
        deadline = time.monotonic() + timeout
        while True:
            for speech in self.said_since(since):
                if predicate(speech.text):
                    return speech
            if time.monotonic() > deadline or not self.alive():
                return None
            time.sleep(0.01)

    def wait_started(self, timeout=30):
        """Waits until Orca has announced itself."""
        if self.wait_for(lambda text: text == "Screen reader on.", timeout) is None:
            raise Failure(f"Orca did not start within {timeout} s (it said {self.last_said()}); "
                          f"its log: {self.log_path}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()  # unshare then kills everything in Orca's namespace
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._sound.stop()
        self._reader.join(5)
        os.close(self._master)
        with self._lock:
            self._log.close()
        shutil.rmtree(self.home, ignore_errors=True)


def isolated_session():
    """Runs this script again, unless it already runs so, in a session of its own (session.py): a
    throwaway home and a D-Bus session bus, and an X server if there is no display; and exits with its exit
    code. The AT-SPI bus and the settings service (dconf) that the session starts then write only into
    that home."""
    if os.environ.get("LISTFILL_ISOLATED_SESSION") == "1":
        return
    here = os.path.dirname(os.path.abspath(__file__))
    command = [sys.executable, os.path.join(here, "session.py"), "--bus",
               "--keep-display" if os.environ.get("DISPLAY") else "--x"]
    sys.exit(subprocess.call(command + ["--", sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:]))
