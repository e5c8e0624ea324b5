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
# the voice's settings as a Python dict, written right after the quote or after a space.
_SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?( ?)(\{.*\})?\s*$")
# Orca indents the continuation lines of a multi-line message by 18 spaces.
_CONTINUATION = " " * 18
# A timestamped line's message: "05:24:04.478401 - MESSAGE".
_MESSAGE = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - (.*)$")
# Newer Orca logs "SPEECH: Speak ..." as it takes what it is to say, then each utterance's "SPEECH OUTPUT",
# with whatever the speech server logs between them; for the echo of a key or a character it first asks
# for the voice ("SPEECH GENERATOR: ... voice requested ...") and logs no "SPEECH: Speak".
_SPEAK_BEGINS = re.compile(r"SPEECH: Speak\b")
_ECHO_BEGINS = re.compile(r"SPEECH GENERATOR: .* voice requested\b")


# Orca's note of each kind of event it starts or stops listening for, as it does when a script of its
# becomes active: "EVENT MANAGER: registering listener for: object:state-changed:focused".
_LISTENER = re.compile(r"EVENT MANAGER: (de)?registering listener for: (\S+)")


class SpeechParser:
    """Turns Orca debug log lines, fed one by one, into utterances. A message whose closing quote is
    on a later line (it had a line break) is joined from its continuation lines.

    Which utterance is the echo of a typed key: older Orca writes a space before the voice's dict only
    for an echo; newer Orca writes it before every dict, but begins all that is not an echo with
    "SPEECH: Speak". So an utterance with a space before its dict is an echo unless it comes after a
    "SPEECH: Speak" and before the next request for an echo's voice."""

    def __init__(self):
        self._pending = None
        self._in_speak = False

    def _said(self, match):
        text, space, voice = match.group(1), match.group(2), match.group(3)
        echo = voice is not None and space == " " and not self._in_speak
        return text, echo

    def feed(self, line):
        """Takes the next line; returns the utterance that it completes, (text, is_key_echo), or None."""
        if self._pending is not None:
            if line.startswith(_CONTINUATION):
                self._pending += "\n" + line[len(_CONTINUATION):]
                match = _SPEECH.search(self._pending.replace("\n", "\x00"))
                if match:
                    self._pending = None
                    said = self._said(match)
                    return said[0].replace("\x00", "\n"), said[1]
                return None
            self._pending = None  # never closed: not a message that we can read
        message = _MESSAGE.match(line)
        if message:
            text = message.group(1)
            if _SPEAK_BEGINS.match(text):
                self._in_speak = True
            elif _ECHO_BEGINS.match(text):
                self._in_speak = False
        if "SPEECH OUTPUT: '" in line:
            match = _SPEECH.search(line)
            if match:
                return self._said(match)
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


def _accessibility_bus():
    """A connection of our own to the AT-SPI bus of the session."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 30000, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None), Gio, GLib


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
        self._listening = set()  # the kinds of event that Orca has said it listens for
        self._registering = False  # whether the last line read was one of those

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
            listener = _LISTENER.search(line)
            if listener:
                (self._listening.discard if listener.group(1) else self._listening.add)(listener.group(2))
            self._registering = bool(listener)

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

    def wait_heard(self, pid, timeout=10):
        """Waits until Orca listens for events and the program `pid` sends it all the events that it
        listens for. Orca tells the AT-SPI registry what it listens for as a script of its becomes
        active, which newer Orca does only after its first words, and a Qt program sends only the events
        that the registry has told it of: a key pressed before then can move the focus without a word.
        The registry lists them once it has told the programs, and a call that the program answers after
        that comes after the news."""
        bus, Gio, GLib = _accessibility_bus()

        def call(name, path, interface, method, reply):
            return bus.call_sync(name, path, interface, method, None, GLib.VariantType(reply),
                                 Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]

        def plain(event):  # the registry's "Object:StateChanged:Focused" is "object:state-changed:focused"
            return event.lower().replace("-", "").rstrip(":")

        try:
            self._wait_registered(call, plain, timeout)
            self._round_trip(bus, call, Gio, GLib, pid)
        finally:
            bus.close_sync(None)

    def _wait_registered(self, call, plain, timeout):
        registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry")
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                wanted = {plain(event) for event in self._listening}
                registering = self._registering
            known = {plain(event) for _, event in call(*registry, "GetRegisteredEvents", "(a(ss))")}
            if wanted and not registering and wanted <= known:
                break
            if time.monotonic() > deadline:
                raise Failure("Orca listens for no events" if not wanted else
                              f"the AT-SPI registry does not know that Orca listens for {sorted(wanted - known)}")
            time.sleep(0.02)

    @staticmethod
    def _round_trip(bus, call, Gio, GLib, pid):
        """A call that the program `pid` answers, found among the AT-SPI registry's applications."""
        for name, path in call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                               "org.a11y.atspi.Accessible", "GetChildren", "(a(so))"):
            try:
                owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                      GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
            except GLib.Error:
                continue  # a program that has gone
            if owner == pid:
                call(name, path, "org.a11y.atspi.Accessible", "GetRole", "(u)")
                return
        raise Failure(f"the program (process {pid}) is not on the AT-SPI bus")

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
