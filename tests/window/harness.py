# SPDX-License-Identifier: MIT
"""Drives the built listfill in a real X window, as a user and a window manager would: finds its
window by title, reads its geometry, clicks and types through the XTEST extension, and closes it with
WM_DELETE_WINDOW. Typing into the number entry waits for each key's effect, read over AT-SPI.

A test script calls run(test), and CMake's window_test() runs it in a session of its own (session.py)."""

import os
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib

from Xlib import X, XK, Xatom, display, error, protocol
from Xlib.ext import record, xtest
from Xlib.support import unix_connect


def _abstract_socket(dname, protocol, host, dno, _through_file=unix_connect.get_socket):
    """Connects to a local display through its abstract socket, the only one that a session's X server
    listens on (session.py): python-xlib would go through a socket file of the same number whenever one
    exists, another server's or one left by a server that died."""
    if host or protocol == "tcp":
        return _through_file(dname, protocol, host, dno)
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        connection.connect(f"\0/tmp/.X11-unix/X{dno}")
    except OSError as failure:
        connection.close()
        raise error.DisplayConnectionError(dname, str(failure))
    return connection


unix_connect.get_socket = _abstract_socket


# Where the controls are in the client area, which has a fixed layout: the list on the left, the panel
# with the buttons and the number entry on the right. Points are (x, y), rectangles (x, y, width, height).
LIST = (0, 0, 190, 158)
BUTTON = {"lbStandard": (190 + 11 + 37, 20 + 12), "lbVirtual": (190 + 11 + 37, 46 + 12)}
BUTTON_RECT = {"lbStandard": (190 + 11, 20, 75, 25), "lbVirtual": (190 + 11, 46, 75, 25)}
ENTRY = (190 + 13 + 36, 75 + 10)
ENTRY_RECT = (190 + 13, 75, 73, 21)
STEP_BUTTONS = {"up": (190 + 13 + 73 - 13, 77, 10, 8), "down": (190 + 13 + 73 - 13, 86, 10, 8)}  # inside the frame
LABEL = (190 + 2, 102, 90, 48)  # the label that tells what the last fill cost, or how far it has come


class Failure(Exception):
    pass


def compile_japanese_locale(directory):
    """Compiles ja_JP.UTF-8 into `directory`, for LOCPATH; localedef fails with warnings it can ignore."""
    subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(directory, "ja_JP.UTF-8")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(os.path.exists(os.path.join(directory, "ja_JP.UTF-8", "LC_CTYPE")),
          "localedef could not compile ja_JP.UTF-8 (is the locales package installed?)")


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.02)


class Program:
    """The program under test, started at once; its window is found by its title."""

    _entry = None  # the number entry over AT-SPI, once found

    def __init__(self, executable, title="Form1", env=None, args=(), unset=(), display_name=None, stderr=None):
        """Starts `executable` with `args`, the environment with `env` added and the variables in `unset` taken
        out, and finds its window on the X display `display_name` (by default DISPLAY's). `stderr`, if
        given, is a file that takes the program's error output."""
        environment = {name: value for name, value in {**os.environ, **(env or {})}.items() if name not in unset}
        self.process = subprocess.Popen([executable, *args], env=environment, stderr=stderr)
        self.display = display.Display(display_name)
        self.root = self.display.screen().root
        self.window = wait_until(lambda: self._find_while_running(title), 20, f"a window titled {title!r}")
        wait_until(lambda: self.window.get_attributes().map_state == X.IsViewable, 10, "the window to be mapped")
        self.display.sync()

    def pid(self):
        """The program's process id."""
        return self.process.pid

    def _find_while_running(self, title):
        """The window titled `title`, or None; a program that has ended before showing it is told at once."""
        window = self._find(title)
        if window is None and self.process.poll() is not None:
            raise Failure(f"the program ended with exit code {self.process.returncode} before its window showed")
        return window

    def _find(self, title):
        pending = [self.root]
        while pending:
            window = pending.pop()
            try:
                if window.get_wm_name() == title:
                    return window
                pending.extend(window.query_tree().children)
            except Exception:  # the window went away while we looked at it
                pass
        return None

    def screen_size(self):
        screen = self.display.screen()
        return screen.width_in_pixels, screen.height_in_pixels

    def client_rect(self):
        """The client area's position on the screen and its size: (x, y, width, height)."""
        origin = self.root.translate_coords(self.window, 0, 0)
        geometry = self.window.get_geometry()
        return origin.x, origin.y, geometry.width, geometry.height

    def click(self, x, y, button=1):
        """Clicks the left button (or `button`: 3 is the right one) at (x, y) in the client area."""
        left, top, _, _ = self.client_rect()
        self.click_on_screen(left + x, top + y, button)

    def activate(self):
        """Gives the window the keyboard focus as a window manager would, which makes it the active window:
        without one the focus follows the pointer, and the toolkit shows tooltips only in an active window."""
        self.display.set_input_focus(self.window, X.RevertToParent, X.CurrentTime)
        self.display.sync()

    def hover(self, x, y):
        """Moves the pointer to (x, y) in the client area, without a click."""
        left, top, _, _ = self.client_rect()
        xtest.fake_input(self.display, X.MotionNotify, x=left + x, y=top + y)
        self.display.sync()

    def click_on_screen(self, x, y, button=1):
        """Clicks the left button (or `button`) at (x, y) on the screen."""
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def press_key(self, name):
        """Presses and releases the key of the keysym called `name`, such as "End", "BackSpace" or "5"."""
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def press_chord(self, *names):
        """Holds down the keys called `names` in turn, such as "Control_L" and "v", then lets them go."""
        codes = [self.display.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def type_keys(self, text):
        for char in text:
            self.press_key(char)

    def type_unicode(self, text, keys):
        """Types characters that no key of the keyboard makes, such as full-width digits, on the keys that
        `keys` (UnicodeKeys) has mapped to them."""
        for char in text:
            xtest.fake_input(self.display, X.KeyPress, keys.codes[char])
            xtest.fake_input(self.display, X.KeyRelease, keys.codes[char])
            self.display.sync()

    def entry(self):
        """The number entry over AT-SPI, found once. The program must offer its accessible tree (started with
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, or with accessibility on) on a session bus."""
        if self._entry is None:
            import atspi
            application = wait_until(lambda: atspi.find_application("listfill", self.pid()), 20,
                                     "the program on the AT-SPI bus")
            self._entry = wait_until(lambda: atspi.find(application, atspi.Atspi.Role.SPIN_BUTTON), 10,
                                     "the number entry over AT-SPI")
        return self._entry

    def focus_entry(self, at=ENTRY):
        """Clicks the number entry, at `at` in the client area, and waits until it has the focus."""
        from atspi import Atspi, has_state
        entry = self.entry()
        self.click(*at)
        wait_until(lambda: has_state(entry, Atspi.StateType.FOCUSED), 10, "the number entry to take the focus")

    def empty_entry(self, at=ENTRY):
        """Empties the number entry as a user does: clicks it (at `at`), moves to the end and deletes every
        character. Each key is sent once the one before has shown in the entry: a key sent sooner can be
        lost on a busy machine."""
        from atspi import Atspi, text
        entry = self.entry()
        self.focus_entry(at)
        self.press_key("End")
        wait_until(lambda: Atspi.Text.get_caret_offset(entry) == Atspi.Text.get_character_count(entry), 10,
                   "the text cursor at the end of the number entry")
        while text(entry):
            before = text(entry)
            self.press_key("BackSpace")
            wait_until(lambda: text(entry) != before, 10, f"BackSpace to delete a character of {before!r}")

    def type_into_entry(self, digits):
        """Types `digits` into the number entry at its text cursor, each once the one before has shown."""
        from atspi import text
        entry = self.entry()
        for char in digits:
            expected = text(entry) + char
            self.press_key(char)
            wait_until(lambda: text(entry) == expected, 10,
                       f"the number entry to show {expected!r} (it shows {text(entry)!r})")

    def set_n(self, n, at=ENTRY):
        """Types N into the number entry as a user does: clicks it (at `at`), empties it and types the
        digits."""
        self.empty_entry(at)
        self.type_into_entry(str(n))

    def press_button(self, caption):
        """Clicks the button captioned `caption`: "lbStandard" or "lbVirtual"."""
        self.click(*BUTTON[caption])

    def image(self, rect):
        """The pixels of the client area's rectangle (x, y, width, height), 4 bytes each."""
        return self.window.get_image(*rect, X.ZPixmap, 0xFFFFFFFF).data

    def wait_still(self, timeout=60, still=0.7):
        """Waits until the list and the label under the buttons have shown the same picture for `still`
        seconds: a fill shows how far it has come several times a second until it ends. (The entry is
        left out: its text cursor blinks.)"""
        deadline = time.monotonic() + timeout
        last, since = self.image(LIST) + self.image(LABEL), time.monotonic()
        while time.monotonic() - since < still:
            check(time.monotonic() < deadline, f"the window kept changing for {timeout} s")
            time.sleep(0.05)
            now = self.image(LIST) + self.image(LABEL)
            if now != last:
                last, since = now, time.monotonic()

    def list_shows_rows(self):
        """Whether any text is drawn inside the list's frame, left of its scroll bar."""
        x, y, width, height = LIST
        pixels = self.image((x + 4, y + 4, width // 2, height - 8))
        return len({pixels[i:i + 3] for i in range(0, len(pixels), 4)}) > 1

    def wait_filled(self, timeout=60):
        """After a press of lbStandard or lbVirtual: waits until the list, which the fill empties first,
        shows rows again and the window is still. (A short fill may empty and refill the list between
        two looks; after 3 s without seeing it empty it goes on.)"""
        deadline = time.monotonic() + 3
        while self.list_shows_rows() and time.monotonic() < deadline:
            time.sleep(0.02)
        wait_until(self.list_shows_rows, timeout, "the list to show rows after the fill")
        self.wait_still(timeout)

    def close(self):
        """Asks the window to close as a window manager does for the close box: WM_DELETE_WINDOW."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=self.window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(event)
        self.display.sync()

    def save_png(self, path):
        """Writes what the client area shows to `path` as a PNG image."""
        geometry = self.window.get_geometry()
        width, height = geometry.width, geometry.height
        image = self.window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        check(image.depth == 24, f"the window has depth {image.depth}, not 24")
        pixels = image.data  # 4 bytes a pixel: blue, green, red, unused
        rows = b"".join(b"\0" + bytes(value for x in range(width)
                                      for value in pixels[4 * (y * width + x):4 * (y * width + x) + 3][::-1])
                        for y in range(height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n")
            png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
            png.write(chunk(b"IDAT", zlib.compress(rows, 9)))
            png.write(chunk(b"IEND", b""))

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure(f"the program did not end within {timeout} s")

    def close_and_expect_exit_0(self, timeout=20):
        """Closes the window as the close box does and checks that the program then ends with exit code 0."""
        self.close()
        code = self.wait_exit(timeout)
        check(code == 0, f"exit code {code}, not 0")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class UnicodeKeys:
    """Maps spare key codes to the Unicode keysyms of `chars`, as xdotool does, for keys that no key of the
    keyboard makes, and frees them again on close(). Made before the program starts, which then reads the
    mapping as it starts: a program told of a new mapping while it runs may take the next keys by the old
    one."""

    def __init__(self, chars):
        self._display = display.Display()
        first = self._display.display.info.min_keycode
        count = self._display.display.info.max_keycode - first + 1
        mapping = self._display.get_keyboard_mapping(first, count)
        spare = [first + i for i, keysyms in enumerate(mapping) if not any(keysyms)]
        chars = sorted(set(chars))
        check(len(spare) >= len(chars), f"only {len(spare)} spare key codes for {len(chars)} characters")
        self.codes = dict(zip(chars, spare))
        self._per_code = len(mapping[0])
        for char, code in self.codes.items():
            self._display.change_keyboard_mapping(code, [(0x1000000 | ord(char),) * self._per_code])
        self._display.sync()

    def close(self):
        for code in self.codes.values():
            self._display.change_keyboard_mapping(code, [(X.NoSymbol,) * self._per_code])
        self._display.close()


class BellCounter:
    """Counts the Bell requests that reach the X server from any client, through the RECORD extension.

    The server does not send what it records at once: it gathers it, and one reply can hold several
    requests of one client, so each reply's requests are counted. It hands the gathered requests over
    only when it next writes to some client, which nothing may do once a program has rung; heard() and
    wait_for() therefore ask the server for a reply first."""

    BELL = 104  # the core protocol's Bell request

    def __init__(self):
        self.count = 0
        self._control = display.Display()
        self._data = display.Display()
        ranges = {"core_requests": (self.BELL, self.BELL), "core_replies": (0, 0),
                  "ext_requests": (0, 0, 0, 0), "ext_replies": (0, 0, 0, 0), "delivered_events": (0, 0),
                  "device_events": (0, 0), "errors": (0, 0), "client_started": False, "client_died": False}
        self._context = self._control.record_create_context(0, [record.AllClients], [ranges])
        self._control.sync()
        self._recording = threading.Event()
        self._thread = threading.Thread(target=self._data.record_enable_context, args=(self._context, self._heard),
                                        daemon=True)
        self._thread.start()
        # A bell rung before the server has begun to record would go unheard: the recording begins on the
        # thread's own connection, which a busy machine may reach late.
        if not self._recording.wait(10):
            self.close()
            raise Failure("the X server did not begin to record bells within 10 s")

    def _heard(self, reply):
        if reply.category == record.StartOfData:
            self._recording.set()
        elif reply.category == record.FromClient:
            self.count += self.bells_in(reply.data, reply.client_swapped)

    @classmethod
    def bells_in(cls, data, swapped=False):
        """The Bell requests among the recorded requests in `data`, each with its length in 4-byte units at
        bytes 2 and 3, in the recorded client's byte order (the other one where `swapped`)."""
        order = (">" if sys.byteorder == "little" else "<") if swapped else "="
        bells, at = 0, 0
        while at + 4 <= len(data):
            length = struct.unpack_from(order + "H", data, at + 2)[0]
            if length == 0:  # a big request's length follows; a bell is never one
                length = struct.unpack_from(order + "I", data, at + 4)[0]
            bells += data[at] == cls.BELL
            at += 4 * max(length, 1)
        return bells

    def heard(self):
        """The bells heard so far, once the server has handed over what it recorded before this call."""
        self._control.sync()
        return self.count

    def wait_for(self, count, timeout, what):
        """Waits until `count` bells have been heard in all, and checks that no more were; `what` names them
        in the failure."""
        try:
            wait_until(lambda: self.heard() >= count, timeout, what)
        except Failure as failure:
            raise Failure(f"{failure} (heard {self.count} of {count})")
        check(self.count == count, f"{what}: heard {self.count} bells, not {count}")

    def close(self):
        self._control.record_disable_context(self._context)
        self._control.sync()
        self._thread.join(10)
        self._control.record_free_context(self._context)
        self._control.close()


class Clipboard:
    """Holds `text` on the X clipboard, as a program does that copied it, and hands it over as UTF-8."""

    def __init__(self, text):
        self._text = text.encode()
        self._display = display.Display()
        self._window = self._display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self._clipboard = self._display.intern_atom("CLIPBOARD")
        self._utf8 = self._display.intern_atom("UTF8_STRING")
        self._targets = self._display.intern_atom("TARGETS")
        self._window.set_selection_owner(self._clipboard, X.CurrentTime)
        self._display.sync()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            event = self._display.next_event()
            if event.type != X.SelectionRequest:
                continue
            answer = event.property
            if event.target == self._targets:
                event.requestor.change_property(event.property, Xatom.ATOM, 32, [self._targets, self._utf8])
            elif event.target == self._utf8:
                event.requestor.change_property(event.property, self._utf8, 8, self._text)
            else:
                answer = X.NONE
            event.requestor.send_event(protocol.event.SelectionNotify(
                time=event.time, requestor=event.requestor, selection=event.selection, target=event.target,
                property=answer))
            self._display.flush()


def set_xft_dpi(dpi):
    """Sets Xft.dpi in the X server's resources, as a desktop does, for the programs started after it."""
    connection = display.Display()
    root = connection.screen().root
    root.change_property(connection.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8, f"Xft.dpi:\t{dpi}\n".encode())
    connection.sync()
    connection.close()


def scaled(values, scale):
    """A point, a size or a rectangle in the designed pixels, at the screen's scale."""
    return tuple(round(value * scale) for value in values)


def run(test):
    """Runs test(executable) and turns its outcome into an exit code for CTest."""
    try:
        test(sys.argv[1])
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("passed")
