# SPDX-License-Identifier: MIT
"""Orca, the real screen reader, tells each fill's outcome without the focus moving: after a press of
lbStandard or lbVirtual at 50,000 and at 1,000,000 lines, Orca speaks the label's text (such as
"1,000,001 rows / 21 ms / list 24.0 MB") within 1.5 s of the press, once, in the program's language
(English under the C locale, Japanese under ja_JP.UTF-8), and the focus stays on the button; under X,
Orca's status-bar command then speaks the label's text once. When memory
runs out (the address space capped with prlimit), Orca speaks the message box, and once the box is
dismissed with Return, the label's "failed", within 1.5 s of the key.

With --wayland the program runs in a Wayland session of headless sway (sway.py) with no X display, N is
set over AT-SPI and the buttons are pressed with Tab and Space through wtype; Orca still has the X
server, from which it reads the keyboard map. The memory case is left out there: under sway, memory that
runs out as the message box is made still ends the program with a Wayland protocol error.

Usage: test_orca_told.py PROGRAM [--wayland] [--no-memory-limit] [N]. N is the larger number of lines,
1000000 unless LISTFILL_ORCA_N or the argument says otherwise. --no-memory-limit leaves out the memory
case, for builds whose sanitizers cannot run under an address-space limit. It runs in a session of its
own, with its own X server and D-Bus session (isolated_session()). Orca's debug log (orca-told-x.log or
orca-told-wayland.log) and the program's error output (listfill-told-*.err) are left in LISTFILL_ORCA_LOG_DIR or the working
directory."""

import os
import subprocess
import sys
import tempfile
import time

from harness import Failure, Program, check, compile_japanese_locale, wait_until
from screenreader import Orca, enable_accessibility, isolated_session

# What the program must not inherit, so that LANG alone says its language.
UNSET = ("LANGUAGE", "LC_ALL", "LC_MESSAGES")

BUDGET = 1.5  # seconds from the press to the speech
LATE = 2.0  # seconds more to wait, to tell late from never

# LANG, and the label's first line for N lines in that language.
LANGUAGES = [
    ("C", lambda n: f"{n + 1:,} rows"),
    ("ja_JP.UTF-8", lambda n: f"{n + 1:,} 行"),
]


def log_path(name):
    return os.path.join(os.environ.get("LISTFILL_ORCA_LOG_DIR", os.getcwd()), name)


def status_text():
    """The label's text over AT-SPI: the description of the window's status bar."""
    import atspi
    application = wait_until(lambda: atspi.find_application("listfill"), 20, "the program on the AT-SPI bus")
    return atspi.status_text(atspi.status_bar(application))


def spoken(text):
    """An utterance as the label writes it: Orca ends a message with a full stop of its own."""
    return text.rstrip(".。")


class Told:
    """What Orca said for one press: the utterance of the outcome, how long after the press, and all of it."""

    def __init__(self, what, speech, elapsed, said):
        self.what, self.speech, self.elapsed, self.said = what, speech, elapsed, said

    def line(self):
        verdict = "NOTHING" if self.speech is None else f"{self.elapsed:.2f} s"
        return f"  {self.what:<34} {verdict:<9} said {self.said}"


def hear(orca, what, action, predicate):
    """Runs action() and waits for an utterance that satisfies predicate; returns a Told."""
    mark = orca.mark()
    start = time.monotonic()
    action()
    speech = orca.wait_for(predicate, BUDGET + LATE, since=mark)
    told = Told(what, speech, speech.when - start if speech else 0.0, [s.text for s in orca.said_since(mark)])
    print(told.line(), flush=True)
    return told


def check_told(told, expected):
    check(told.speech is not None, f"{told.what}: Orca did not say {expected!r} (it said {told.said})")
    check(told.elapsed <= BUDGET, f"{told.what}: Orca said it {told.elapsed:.2f} s after the press, "
                                  f"more than {BUDGET} s")
    check(spoken(told.speech.text) == expected,
          f"{told.what}: Orca said {told.speech.text!r}, not the label's {expected!r}")


class XDesk:
    """The program in a real X window, N typed and the buttons clicked through XTEST."""

    def __init__(self, executable, env, errors):
        self.program = Program(executable, env=env, unset=UNSET, stderr=errors)

    def set_n(self, n):
        self.program.set_n(n)
        self.program.wait_still()

    def press(self, caption):
        """Gets ready to press `caption`; returns what presses it."""
        return lambda: self.program.press_button(caption)

    def press_key(self, name):
        self.program.press_key(name)

    def settle(self):
        self.program.wait_still()

    def close(self):
        self.program.kill()


class WaylandDesk:
    """The program in a Wayland session of sway's: N set over AT-SPI, and the buttons pressed with the
    keyboard, Tab until the button has the focus and then Space."""

    def __init__(self, executable, env, errors, sway, keyboard):
        from atspi import find_application
        environment = {name: value for name, value in sway.session(env).items() if name not in UNSET}
        self.process = subprocess.Popen([executable], env=environment, stderr=errors)
        self.program = self  # for wait_idle(), which reads self.process
        self.keyboard = keyboard
        self.application = wait_until(lambda: find_application("listfill", self.process.pid), 20,
                                      "the program on the AT-SPI bus")
        maps = open(f"/proc/{self.process.pid}/maps").read()
        check("libqwayland" in maps, "the program does not run on Qt's Wayland plugin")

    def set_n(self, n):
        from atspi import Atspi, find, text
        entry = wait_until(lambda: find(self.application, Atspi.Role.SPIN_BUTTON), 10, "the entry")
        Atspi.Value.set_current_value(entry, float(n))
        wait_until(lambda: text(entry) == str(n), 10, f"the entry to show {n}")
        self.settle()

    def _focused(self):
        """The control that has the focus, over AT-SPI, or None."""
        from atspi import Atspi, find, has_state
        controls = [find(self.application, Atspi.Role.LIST), find(self.application, Atspi.Role.SPIN_BUTTON)]
        controls += [find(self.application, Atspi.Role.PUSH_BUTTON, caption) for caption in ("lbStandard", "lbVirtual")]
        return next((control for control in controls if has_state(control, Atspi.StateType.FOCUSED)), None)

    def press(self, caption):
        """Tab until the button has the focus, each Tab once the one before has moved it: a key may
        reach the program late, as the toolkit first offers it to the screen reader and waits for its
        answer."""
        for _ in range(5):
            focused = self._focused()
            if focused is not None and focused.get_name() == caption:
                return lambda: self.keyboard.press("space")
            self.keyboard.press("Tab")
            wait_until(lambda: (lambda now: now is not None and now != focused)(self._focused()), 60,
                       "Tab to move the focus")
        raise Failure(f"Tab does not reach {caption}")

    def press_key(self, name):
        self.keyboard.press(name)

    def settle(self):
        from window import wait_idle
        wait_idle(self)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def fills(desk, orca, lang, first_line, sizes):
    """Each button at each size: the outcome is told, once, and the focus stays on the button."""
    from atspi import Atspi, find, find_application, has_state
    application = wait_until(lambda: find_application("listfill", desk.program.process.pid), 20,
                             "the program on the AT-SPI bus")
    for n in sizes:
        desk.set_n(n)
        for caption in ("lbStandard", "lbVirtual"):
            what = f"{caption} at {n:,} ({lang})"
            told = hear(orca, what, desk.press(caption), lambda text: text.startswith(first_line(n)))
            desk.settle()
            check_told(told, status_text())
            # Said once: nothing more about the outcome comes after it.
            time.sleep(0.3)
            again = [s.text for s in orca.said_since(0)[-5:] if s.when > told.speech.when
                     and s.text.startswith(first_line(n))]
            check(not again, f"{what}: the outcome was said again: {again}")
            button = find(application, Atspi.Role.PUSH_BUTTON, caption)
            check(has_state(button, Atspi.StateType.FOCUSED), f"{what}: the button lost the focus")
            if isinstance(desk, XDesk):
                status_bar_once(desk, orca, what, first_line(n), caption)


def status_bar_once(desk, orca, what, first_line, caption):
    """Orca's status-bar command (Orca+Enter on the keypad, twice) speaks the label's text once. Orca
    answers its commands in turn, so what it says for where-am-I (Enter on the keypad) comes after all
    that it said for the status bar."""
    mark = orca.mark()
    desk.program.press_chord("Insert", "KP_Enter")
    desk.program.press_chord("Insert", "KP_Enter")
    said = orca.wait_for(lambda text: "status" in text.lower() and "bar" in text.lower(), BUDGET + LATE, since=mark)
    check(said is not None, f"{what}: Orca's status-bar command said {[s.text for s in orca.said_since(mark)]}")
    desk.program.press_key("KP_Enter")
    end = orca.wait_for(lambda text: caption in text, BUDGET + LATE, since=mark)
    check(end is not None, f"{what}: Orca's where-am-I said {[s.text for s in orca.said_since(mark)]}")
    told = [s.text for s in orca.said_since(mark) if s.when <= end.when and s is not end]
    times = sum(text.count(first_line) for text in told)
    check(times == 1, f"{what}: Orca's status-bar command spoke the label's text {times} times: {told}")


def message_shown():
    """The text of the message box on the screen, found over AT-SPI, or None. The box is kept, hidden,
    for the next report: only a label that shows counts."""
    from memorylimit import MESSAGES
    from window import Atspi, descendants, find_application
    application = find_application()
    check(application is not None, "the program does not answer over AT-SPI")
    for node in descendants(application):
        if (node.get_role() == Atspi.Role.LABEL and node.get_name() in MESSAGES
                and node.get_state_set().contains(Atspi.StateType.SHOWING)):
            return node.get_name()
    return None


def out_of_memory(desk, orca, n):
    """A fill that runs out of memory: Orca speaks the message, and the label's "failed" once the
    message box is dismissed with Return. A small fill first gives back the large fills' memory, so that
    the capped fill needs new memory. The box is found over AT-SPI, as a screen reader finds it."""
    from memorylimit import GIVE_BACK_N, MESSAGES, cap_short, limit
    desk.set_n(GIVE_BACK_N)
    desk.press("lbStandard")()
    desk.settle()
    desk.set_n(n)
    press = desk.press("lbStandard")
    cap_short(desk.program)
    try:
        told = hear(orca, "the message box", press, lambda text: MESSAGES[0] in text)
        shown = wait_until(message_shown, 60, "the message box")
    finally:
        limit(desk.program, None)
    check(shown == MESSAGES[0], f"the message box says {shown!r}, not {MESSAGES[0]!r}")
    check(told.speech is not None, f"Orca did not speak the message box (it said {told.said})")

    def dismiss():
        desk.press_key("Return")
        wait_until(lambda: not message_shown(), 20, "the message box to go")
    told = hear(orca, "Return in the message box", dismiss, lambda text: spoken(text) == "failed")
    check_told(told, "failed")


def test(executable, n, memory, wayland):
    with tempfile.TemporaryDirectory() as locales:
        compile_japanese_locale(locales)
        sway = keyboard = None
        if wayland:
            from sway import Sway
            sway = Sway()
        orca = None
        try:
            if sway:
                keyboard = sway.keyboard()
            where = "wayland" if wayland else "x"
            orca = Orca(log_path(f"orca-told-{where}.log"))
            orca.wait_started()
            for lang, first_line in LANGUAGES:
                env = {"LANG": lang, "LOCPATH": locales, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
                with open(log_path(f"listfill-told-{where}-{lang}.err"), "w") as errors:
                    desk = WaylandDesk(executable, env, errors, sway, keyboard) if sway else XDesk(executable, env,
                                                                                                   errors)
                    try:
                        fills(desk, orca, lang, first_line, (50000, n))
                        if memory and not sway and lang == "C":
                            out_of_memory(desk, orca, n)
                    finally:
                        desk.close()
        finally:
            if orca:
                orca.stop()
            if sway:
                sway.stop()


def main():
    isolated_session()
    flags = ("--no-memory-limit", "--wayland")
    arguments = [argument for argument in sys.argv[2:] if argument not in flags]
    n = int(arguments[0]) if arguments else int(os.environ.get("LISTFILL_ORCA_N", "1000000"))
    enable_accessibility()  # as the desktop does: programs started from now on are accessible
    try:
        test(sys.argv[1], n, "--no-memory-limit" not in sys.argv, "--wayland" in sys.argv)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("passed")


main()
