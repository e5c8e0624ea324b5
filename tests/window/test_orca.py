# SPDX-License-Identifier: MIT
"""Orca, the real screen reader, reads the list at a million rows: entering the list it speaks the
current row, and the first Down moves on from that row; for each key that moves in the list (Down, Up,
PageDown, PageUp, Home, End) and for a click on a row, Orca speaks the row that is reached, and on
entering, at where-am-I, at End and at Home it tells where in all the rows the user is ("row 1,000,001
of 1,000,001") and no count of the rows that it sees; afterwards Tab to the buttons and the entry
speaks them, so Orca still answers, and leaving the entry for the list tells nothing of its selection.

Three runs of the program, each checking the list once or twice:
- Orca started before the fill: lbVirtual, then a refill with lbStandard;
- Orca started after an lbStandard fill, then a refill with lbVirtual;
- Orca started after an lbVirtual fill, with the list focused already.

What Orca speaks is read from its debug log (see screenreader.py). Every step runs even after one has
failed, and the test prints what Orca said for each, with the time from the key, which only tells: a busy
machine moves it, so it judges nothing. A step waits WAIT seconds for the speech, to tell never from late;
a run in which Orca stops answering ends early, after two steps without what was expected. Orca's debug
logs (orca-*.log) and the program's error output (listfill-*.err) are left in the working directory, or
in LISTFILL_ORCA_LOG_DIR.

Usage: test_orca.py PROGRAM [N]. N is the number in the entry: 1000000 unless the environment's
LISTFILL_ORCA_N or the argument says otherwise (50000 for a quick try). LISTFILL_ORCA_PLANS, such as
"before,after-standard", runs only those runs, one after the other; without it, on a machine with
processors enough, the runs go side by side, each in a session of its own. It starts its own Xvfb if
there is no display, and always its own D-Bus session in a throwaway home."""

import os
import re
import subprocess
import sys
import time

from harness import Failure, LIST, Program, wait_until
from screenreader import Orca, Speech, enable_accessibility, isolated_session

WAIT = 10.0  # seconds from the key to wait for the speech, to tell late from never


def row_text(k):
    return f"{k:06d}"


def says_row(k):
    """A predicate: the utterance names row k, such as "    000003" or "    000003 4 of 10001"."""
    pattern = re.compile(rf"(?<![\d,]){row_text(k)}(?!\d)")
    return lambda text: bool(pattern.search(text))


ROW = re.compile(r"(?<![\d,])(\d{6,})(?!\d)")


def spoken_row(text):
    match = ROW.search(text)
    return int(match.group(1)) if match else None


class Step:
    """One key or click: what was expected, the utterance that matched (or None), how long after the
    key it came, what Orca said meanwhile, and the last that it had said by then."""

    def __init__(self, what, expected, speech=None, elapsed=0.0, said=(), last=(), skipped=False):
        self.what, self.expected, self.speech, self.elapsed = what, expected, speech, elapsed
        self.said, self.last, self.skipped = list(said), list(last), skipped

    @property
    def passed(self):
        return self.speech is not None

    def line(self):
        verdict = "NOTHING" if self.speech is None else f"ok {self.elapsed:.2f} s"
        return f"  {self.what:<22} expects {self.expected:<26} {verdict:<14} said {self.said}"


class Check:
    """Drives the program, one key or click a step, and notes what Orca says."""

    def __init__(self, program, orca, title):
        self.program, self.orca, self.title = program, orca, title
        self.steps = []
        self.misses = 0
        self._last_action = None

    @property
    def hung(self):
        return self.misses >= 2

    def step(self, what, action, expected, predicate, or_else=None):
        """Runs action() and waits for an utterance that satisfies predicate; returns its text. With
        or_else, a step without that utterance passes all the same if or_else(all that was said) holds."""
        if self.hung:
            self.steps.append(Step(what, expected, last=self.orca.last_said(3), skipped=True))
            return None
        self.orca.wait_heard(self.program.process.pid)
        mark = self.orca.mark()
        start = time.monotonic()
        action()
        self._last_action = (mark, start)
        speech = self._record(what, expected, predicate, mark, start)
        if speech is None and or_else and or_else([s.text for s in self.orca.said_since(mark)]):
            self.steps[-1].speech = Speech("(the alternative)", start)
            return None
        self.misses = 0 if speech else self.misses + 1
        return speech.text if speech else None

    def key(self, name, expected, predicate, or_else=None):
        """A step that presses the key `name`, or the keys of a chord such as "Shift_L+Tab"."""
        return self.step(name, lambda: self.program.press_chord(*name.split("+")), expected, predicate, or_else)

    def also(self, what, expected, predicate):
        """Checks that what Orca said for the last key or click also satisfies predicate, by the same
        deadline."""
        if not self.hung and self._last_action:
            self._record(what, expected, predicate, *self._last_action)

    def _record(self, what, expected, predicate, mark, start):
        speech = self.orca.wait_for(predicate, max(0.0, start + WAIT - time.monotonic()), since=mark)
        said = [s.text for s in self.orca.said_since(mark)]
        self.steps.append(Step(what, expected, speech, speech.when - start if speech else 0.0, said,
                               self.orca.last_said(3)))
        return speech

    def none_of(self, what, expected, predicate):
        """Checks that nothing Orca said for the last key or click, up to what was last awaited, satisfies
        predicate: Orca speaks an object's parts in order, so what came after that is no answer to it."""
        if self.hung or not self._last_action:
            return
        mark, start = self._last_action
        said = [s.text for s in self.orca.said_since(mark)]
        bad = [text for text in said if predicate(text)]
        self.steps.append(Step(what, expected, None if bad else Speech("(none)", start), 0.0, bad or said,
                               self.orca.last_said(3)))

    def report(self):
        tried = [step for step in self.steps if not step.skipped]
        lines = [f"{self.title}:"] + [step.line() for step in tried]
        if len(tried) < len(self.steps):
            lines.append(f"  ({len(self.steps) - len(tried)} more steps not tried: Orca had stopped answering)")
        return "\n".join(lines)

    @property
    def passed(self):
        return all(step.passed for step in self.steps)


def selected_band(program):
    """Where the highlighted row is: (top, height) in the client area, or None. Down a column near the
    list's left edge, left of any text, every pixel has the list's base colour but the highlighted row's."""
    x, y_top, _, height = LIST
    column = program.image((x + 4, y_top, 1, height))
    colours = [column[4 * y:4 * y + 3] for y in range(height)]
    base = max(set(colours), key=colours.count)
    band = [y for y, colour in enumerate(colours) if colour != base and 2 <= y < height - 2]
    return (y_top + band[0], len(band)) if band else None


def wait_for_band_at_top(program, timeout=5):
    """The highlighted row once it is the first in view, or None after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        band = selected_band(program)
        if band is not None and band[0] - LIST[1] < band[1]:
            return band
        if time.monotonic() > deadline:
            return band
        time.sleep(0.02)


COUNT = re.compile(r"(?<![\d,])\d[\d,]* of (\d[\d,]*)|\bwith (\d[\d,]*) items")


def false_count(rows):
    """A predicate: the utterance tells a count of the list's rows, or a place among them, that is not
    `rows` (such as the rows in view, counted as if they were all)."""
    return lambda text: any((match.group(1) or match.group(2)) != rows for match in COUNT.finditer(text))


def check_list(program, orca, title, n, focus_keys):
    """Focuses the list with `focus_keys` and walks it with the keys and a click; returns the Check."""
    last = n  # the list shows rows 0 to N
    run = Check(program, orca, title)
    # Orca tells where in all the rows the user is, as in "row 1,000,001 of 1,000,001", or tells no
    # count at all, but never one of the rows that it can see.
    rows = f"{n + 1:,}"
    place = lambda k: lambda text: re.search(rf"(?<![\d,]){k + 1:,} of {rows}", text)
    for name in focus_keys[:-1]:
        run.key(name, "(focus moves)", lambda text: True)
    # Entering the list, Orca announces the current row, the first, none being selected after a fill;
    # or, where it meets the list for the first time after it started, the list alone, and then where-am-I
    # tells the list too.
    the_list = lambda text: re.search(r"(?i)\blist\b", text)
    if focus_keys:
        row = run.key(focus_keys[-1], "row 0 and its place, or the list alone", place(0),
                      or_else=lambda said: any("Generated lines" in text for text in said)
                      and all(spoken_row(text) is None for text in said))
        run.none_of("  no false count", f"no count but {rows}", false_count(rows))
        run.key("KP_Enter", "where am I: row 0" if row else "where am I: the list",
                says_row(0) if row else the_list)
        if row:
            run.also("  its place", f"1 of {rows}", place(0))
    else:  # Orca, started with the list focused, has the list itself as the focus, once it has said so
        orca.wait_for(lambda text: "Generated lines" in text, WAIT)
        run.key("KP_Enter", "where am I: the list", the_list)
    run.none_of("  no false count", f"no count but {rows}", false_count(rows))
    # That row is the current one: the first Down goes on to the next.
    run.key("Down", "row 1", says_row(1))
    run.key("Up", "row 0", says_row(0))
    run.key("End", f"row {last}", says_row(last))
    run.also("  where, at End", f"{rows} of {rows}", lambda text: f"{rows} of {rows}" in text)
    run.key("Home", "row 0", says_row(0))
    run.also("  where, at Home", f"1 of {rows}", lambda text: re.search(rf"(?<![\d,])1 of {rows}", text))
    run.key("Down", "row 1", says_row(1))
    run.key("Down", "row 2", says_row(2))
    run.key("Up", "row 1", says_row(1))
    text = run.key("Next", "a row below 1 (PageDown)", lambda t: (spoken_row(t) or 0) > 1)
    page_row = spoken_row(text) if text else 1
    run.key("Prior", f"a row above {page_row} (PageUp)", lambda t: (spoken_row(t) if spoken_row(t) is not None
                                                                    else page_row) < page_row)
    run.key("End", f"row {last}", says_row(last))
    run.key("Prior", f"a row above {last} (PageUp)", lambda t: (spoken_row(t) if spoken_row(t) is not None
                                                                else last) < last)
    run.key("Home", "row 0", says_row(0))
    # Row 0 is at the top and highlighted once the list has painted what Orca has just spoken; the click
    # goes to the middle of the third row.
    band = wait_for_band_at_top(program)
    if band is None:
        run.steps.append(Step("click row 2", "row 2", said=["(no highlighted row to measure)"]))
    else:
        top, height = band
        run.step("click row 2", lambda: program.click(LIST[0] + 30, top + 2 * height + height // 2),
                 "row 2", says_row(2))
    run.key("Tab", "lbStandard", lambda text: "lbStandard" in text)
    run.key("Tab", "lbVirtual", lambda text: "lbVirtual" in text)
    run.key("Tab", f"the entry, {n}", lambda text: str(n) in text and "spin" in text)
    # Tab into the entry selected its text; leaving it, Orca hears of no selection going before it
    # tells where the focus went.
    run.key("Tab", "row 2, still selected", says_row(2))
    run.none_of("  nothing of a selection", "no selection", lambda text: re.search(r"(?i)\bunselected\b", text))
    return run


def wait_list_focused(program):
    """Waits until the list has the focus, read over AT-SPI."""
    from atspi import Atspi, find, find_application, has_state
    application = wait_until(lambda: find_application("listfill", program.process.pid), 20,
                             "the program on the AT-SPI bus")
    list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, "the list over AT-SPI")
    wait_until(lambda: has_state(list_box, Atspi.StateType.FOCUSED), 10, "the list to take the focus")


def fill(program, caption):
    program.press_button(caption)
    program.wait_filled()


def log_path(name):
    return os.path.join(os.environ.get("LISTFILL_ORCA_LOG_DIR", os.getcwd()), name)


def start_orca(label):
    orca = Orca(log_path(f"orca-{label}.log"))
    orca.wait_started()
    return orca


def run_program(executable, n, label, plan):
    """Starts the program, sets N and carries out plan(program, n, label) -> [Check]."""
    with open(log_path(f"listfill-{label}.err"), "w") as errors:
        program = Program(executable, stderr=errors)
        try:
            program.set_n(n)
            program.wait_still()
            return plan(program, n, label)
        finally:
            program.kill()


# The keys that take the focus back to the list from the button just pressed.
BACK_TO_LIST = {"lbStandard": ["Shift_L+Tab"], "lbVirtual": ["Shift_L+Tab", "Shift_L+Tab"]}


def orca_before(program, n, label):
    orca = start_orca(label)
    try:
        # Orca meets the window and the entry before the fill.
        mark = orca.mark()
        program.set_n(n)
        orca.wait_for(lambda text: True, 5, since=mark)
        fill(program, "lbVirtual")
        checks = [check_list(program, orca, "Orca before the fill, lbVirtual", n, BACK_TO_LIST["lbVirtual"])]
        fill(program, "lbStandard")
        checks.append(check_list(program, orca, "then a refill, lbStandard", n, BACK_TO_LIST["lbStandard"]))
        return checks
    finally:
        orca.stop()


def orca_after(first, second=None, focus_list_first=False):
    def plan(program, n, label):
        fill(program, first)
        back = BACK_TO_LIST[first]
        if focus_list_first:
            for name in back:
                program.press_chord(*name.split("+"))
            wait_list_focused(program)
            back = []
        orca = start_orca(label)
        try:
            where = ", with the list focused" if focus_list_first else ""
            checks = [check_list(program, orca, f"Orca after the fill, {first}{where}", n, back)]
            if second:
                fill(program, second)
                checks.append(check_list(program, orca, f"then a refill, {second}", n, BACK_TO_LIST[second]))
            return checks
        finally:
            orca.stop()
    return plan


PLANS = [
    ("before", orca_before),
    ("after-standard", orca_after("lbStandard", "lbVirtual")),
    ("after-virtual", orca_after("lbVirtual", focus_list_first=True)),
]


# What one run keeps busy while it steps: the program, Orca, the X server and the buses. Runs go side by
# side, each in a session of its own, only where every one of them has that many processors to itself.
PROCESSORS_PER_RUN = 4


def side_by_side(executable):
    """Runs each of PLANS in a session of its own (session.py), all at once; prints what each printed, in
    order, and exits with 1 if any failed."""
    here = os.path.dirname(os.path.abspath(__file__))
    runs = []
    for label, _ in PLANS:
        env = {name: value for name, value in os.environ.items() if name != "LISTFILL_ISOLATED_SESSION"}
        env["LISTFILL_ORCA_PLANS"] = label
        command = [sys.executable, os.path.join(here, "session.py"), "--x", "--bus", "--",
                   sys.executable, os.path.abspath(__file__), *sys.argv[1:]]
        runs.append(subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
    codes = []
    for run in runs:
        output, _ = run.communicate()
        print(output, end="", flush=True)
        codes.append(run.returncode)
    sys.exit(0 if all(code == 0 for code in codes) else 1)


def main():
    if (not os.environ.get("LISTFILL_ORCA_PLANS")
            and len(os.sched_getaffinity(0)) >= PROCESSORS_PER_RUN * len(PLANS)):
        side_by_side(sys.argv[1])
    isolated_session()
    executable = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get("LISTFILL_ORCA_N", "1000000"))
    only = os.environ.get("LISTFILL_ORCA_PLANS", "").split(",") if os.environ.get("LISTFILL_ORCA_PLANS") else None
    enable_accessibility()  # as the desktop does: programs started from now on are accessible
    checks = []
    try:
        for label, plan in PLANS:
            if only and label not in only:
                continue
            done = run_program(executable, n, label, plan)
            checks += done
            for one in done:
                print(one.report(), flush=True)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    failed = [one for one in checks if not one.passed]
    if failed:
        for one in failed:
            bad = [step for step in one.steps if not step.passed]
            skipped = sum(step.skipped for step in one.steps)
            hung = f" (Orca stopped answering: {skipped} not tried)" if skipped else ""
            print(f"FAILED: {one.title}: {len(bad)} of {len(one.steps)} steps without the expected speech "
                  f"within {WAIT} s{hung}; the first: {bad[0].what.strip()}, expecting {bad[0].expected}; by then "
                  f"Orca had last said {bad[0].last or 'nothing'}", file=sys.stderr)
        sys.exit(1)
    print("passed")


main()
