# SPDX-License-Identifier: MIT
"""Measures the programs from outside, as a user's click reaches them, in a real X window on an X server
of its own (Xvfb, which picks a free display and tells it through -displayfd). For each fill, from the
click until the program is idle again:

- UI-thread CPU: the kernel's count of the main thread's time on a processor, the first field of
  /proc/PID/task/PID/schedstat (nanoseconds; the same as se.sum_exec_runtime in .../sched);
- whole-process CPU: the same summed over every thread, /proc/PID/task/*/schedstat;
- click to painted rows: from the click, sent through XTEST, to the last change of the list's area in
  the X server's image, which is read every 0.5 ms until the program is idle;
- memory: how far the fill grew the process's resident memory (VmRSS, from the click to idle again).

Each fill runs in a fresh process that has typed N into its entry and gone idle; then the same again with
the program pinned to five processors, two and one (taskset -c 0-4, 0,1, 0). Further: ten fills of
each style in one process (the first, second and tenth reported), and start-up, from exec to the window
mapped, with the memory that the idle window then holds (VmRSS), in fresh processes.

    outside.py --program NAME=COMMAND... [--n 1000000] [--runs 5] [--parts fills,repeat,start]

Each --program is a name and a command line (split at spaces), e.g.
    --program ours=build/release/app/listfill
    --program textbook="build/release/bench/listfill_bench --textbook-window"
    --program floor="build/release/bench/listfill_floor --window"
The programs take turns in every run (A B A B ...), so that a busy machine spreads over them alike;
each figure is a median, and the first program's ratio to each other's is printed with it.
"""

import argparse
import contextlib
import ctypes
import math
import os
import select
import shlex
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from harness import Program  # noqa: E402
from Xlib import X, display  # noqa: E402

# Where things are in the client area; every window measured here has the same layout.
BUTTON = {"standard": "lbStandard", "virtual": "lbVirtual"}
LIST = (0, 0, 190, 158)
PINNINGS = {"all": None, "five": "0-4", "two": "0,1", "one": "0"}  # taskset -c
IDLE_FOR = 0.3  # seconds in which the whole process uses no more than IDLE_CPU of CPU time
IDLE_CPU = 0.0005
POLL = 0.0005  # seconds between two looks at the list's area


@contextlib.contextmanager
def x_server():
    """Starts Xvfb on a display it picks itself and sets DISPLAY to it meanwhile."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    previous = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = f":{number}"
    try:
        yield
    finally:
        server.terminate()
        server.wait()
        if previous is None:
            del os.environ["DISPLAY"]
        else:
            os.environ["DISPLAY"] = previous


class Screen:
    """Reads a rectangle of a window's image through libX11, fast enough to look every 0.5 ms."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the display")

    def grab(self, window, rect):
        x, y, width, height = rect
        image = self.x11.XGetImage(self.display, window, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return b""
        # struct XImage begins: int width, height, xoffset, format; char *data
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        pixels = ctypes.string_at(data, width * height * 4)
        self.x11.XDestroyImage(image)
        return pixels

    def close(self):
        self.x11.XCloseDisplay(self.display)


def schedstat(path):
    with open(path) as stat:
        return int(stat.read().split()[0]) / 1e9


def ui_cpu(pid):
    return schedstat(f"/proc/{pid}/task/{pid}/schedstat")


def process_cpu(pid):
    total = 0.0
    for task in os.listdir(f"/proc/{pid}/task"):
        with contextlib.suppress(FileNotFoundError, ProcessLookupError):
            total += schedstat(f"/proc/{pid}/task/{task}/schedstat")
    return total


def wait_idle(pid, timeout=120, on_look=None):
    """Waits until the process has used next to no CPU for IDLE_FOR, calling on_look() between looks."""
    deadline = time.monotonic() + timeout
    mark, mark_time, next_read = process_cpu(pid), time.monotonic(), 0.0
    while time.monotonic() < deadline:
        if on_look:
            on_look()
            time.sleep(POLL)
        else:
            time.sleep(0.01)
        now_time = time.monotonic()
        if now_time < next_read:
            continue
        next_read = now_time + 0.005
        now = process_cpu(pid)
        if now - mark > IDLE_CPU:
            mark, mark_time = now, now_time
        elif now_time - mark_time >= IDLE_FOR:
            return
    raise RuntimeError("the program did not become idle")


def vm_rss(pid):
    with open(f"/proc/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status)
    return int(fields["VmRSS"].split()[0]) * 1024


def start(command, pinning):
    prefix = ["taskset", "-c", pinning] if pinning else []
    full = prefix + command
    return Program(full[0], args=full[1:])


def measure_fill(program, screen, button):
    """Clicks `button` and returns (UI-thread CPU, whole-process CPU, click to painted), in seconds, and
    how many bytes the fill grew the resident memory by."""
    pid = program.process.pid
    wait_idle(pid)
    window = program.window.id
    last_image = screen.grab(window, LIST)
    last_change = None
    ui_before, all_before, rss_before = ui_cpu(pid), process_cpu(pid), vm_rss(pid)
    clicked = time.perf_counter()
    program.press_button(BUTTON[button])

    def look():
        nonlocal last_image, last_change
        image = screen.grab(window, LIST)
        if image != last_image:
            last_image, last_change = image, time.perf_counter()

    wait_idle(pid, on_look=look)
    painted = (last_change - clicked) if last_change else math.nan
    return ui_cpu(pid) - ui_before, process_cpu(pid) - all_before, painted, vm_rss(pid) - rss_before


def fresh_fill(command, pinning, screen, button, n):
    program = start(command, pinning)
    try:
        program.set_n(n)
        return measure_fill(program, screen, button)
    finally:
        program.kill()


def repeated_fills(command, screen, button, n, count=10):
    program = start(command, None)
    try:
        program.set_n(n)
        return [measure_fill(program, screen, button) for _ in range(count)]
    finally:
        program.kill()


def window_title(window):
    try:
        return window.get_wm_name()
    except Exception:  # gone already
        return None


def start_up(command):
    """From exec to the window mapped: seconds, and the UI thread's CPU seconds then; once idle, the UI
    thread's CPU seconds, the process's threads and its VmRSS in bytes. The map is heard as it happens,
    through the root window's MapNotify, rather than found by looking, and the UI thread's count is read
    as soon as it is heard."""
    watcher = display.Display()
    root = watcher.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    watcher.sync()
    began = time.perf_counter()
    process = subprocess.Popen(command)
    mapped = None
    try:
        deadline = time.monotonic() + 20
        while mapped is None:
            if not watcher.pending_events() and not select.select([watcher], [], [], 0.5)[0]:
                if time.monotonic() > deadline or process.poll() is not None:
                    raise RuntimeError(f"no window mapped by {command}")
                continue
            event = watcher.next_event()
            if event.type == X.MapNotify and not event.override:
                at_map = time.perf_counter() - began, ui_cpu(process.pid)
                if window_title(event.window) == "Form1":
                    mapped, ui_at_map = at_map
        watcher.close()
        wait_idle(process.pid)
        with open(f"/proc/{process.pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status)
        return mapped, ui_at_map, ui_cpu(process.pid), int(fields["Threads"]), vm_rss(process.pid)
    finally:
        process.kill()
        process.wait()


def ms(seconds):
    return f"{seconds * 1000:,.1f} ms"


def table(title, columns, rows):
    """Prints a Markdown table: rows are (label, [figure...]) with figures in seconds, or strings."""
    print(f"\n{title}\n")
    print("| | " + " | ".join(columns) + " |")
    print("|---|" + "---:|" * len(columns))
    for label, figures in rows:
        print(f"| {label} | " + " | ".join(figures) + " |")


def mb_with_ratio(value, first):
    """`value` in MB, and how many times `first`'s it is, for all but the first program."""
    if value is first or first <= 0:
        return f"{value / 2**20:.1f} MB"
    return f"{value / 2**20:.1f} MB ({value / first:,.1f}×)"


def with_ratio(value, first):
    """`value` in ms, and how many times `first`'s it is, for all but the first program."""
    if math.isnan(value):
        return "no change"  # the list showed the same rows as before the click
    if value is first or math.isnan(first):
        return ms(value)
    return f"{ms(value)} ({value / first:,.1f}×)"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", action="append", required=True, metavar="NAME=COMMAND")
    parser.add_argument("--n", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--start-runs", type=int, default=15)
    parser.add_argument("--parts", default="fills,repeat,start")
    parser.add_argument("--pinnings", default="all,two,one",
                        help="all processors, two (taskset -c 0,1), one (taskset -c 0); comma-separated")
    args = parser.parse_args()
    programs = {}
    for item in args.program:
        name, _, command = item.partition("=")
        programs[name] = shlex.split(command)
    pinnings = [p for p in PINNINGS if p in args.pinnings.split(",")]
    parts = args.parts.split(",")
    names = list(programs)

    with x_server():
        screen = Screen()
        figures = {}
        if "fills" in parts:
            for run in range(args.runs):
                for pinning in pinnings:
                    for button in BUTTON:
                        for name in names:
                            result = fresh_fill(programs[name], PINNINGS[pinning], screen, button, args.n)
                            figures.setdefault((name, pinning, button), []).append(result)
                            print(f"run {run + 1}, {pinning}: {name} {button} "
                                  + " / ".join(ms(value) for value in result[:3])
                                  + f" / {result[3] / 2**20:.1f} MB", file=sys.stderr)
        repeats = {}
        if "repeat" in parts:
            for run in range(max(1, args.runs // 2)):
                for button in BUTTON:
                    for name in names:
                        results = repeated_fills(programs[name], screen, button, args.n)
                        for index, result in enumerate(results):
                            repeats.setdefault((name, button, index), []).append(result)
                        print(f"repeat {run + 1}: {name} {button} "
                              + ", ".join(ms(r[1]) for r in results), file=sys.stderr)
        starts = {}
        if "start" in parts:
            for run in range(args.start_runs):
                for name in names:
                    starts.setdefault(name, []).append(start_up(programs[name]))
        screen.close()

    print(f"N = {args.n:,}; medians of {args.runs} fresh processes each, programs taking turns; "
          f"in brackets, each program's figure ÷ {names[0]}'s")
    what = ("UI-thread CPU", "whole-process CPU", "click to painted rows")
    if figures:
        for pinning in pinnings:
            rows = []
            for button in BUTTON:
                for index, label in enumerate(what):
                    medians = [statistics.median(f[index] for f in figures[name, pinning, button]) for name in names]
                    rows.append((f"{button}, {label}", [with_ratio(m, medians[0]) for m in medians]))
                medians = [statistics.median(f[3] for f in figures[name, pinning, button]) for name in names]
                rows.append((f"{button}, memory grown (VmRSS)", [mb_with_ratio(m, medians[0]) for m in medians]))
            where = "all processors" if pinning == "all" else f"taskset -c {PINNINGS[pinning]}"
            table(f"Each fill in a fresh process, {where}", names, rows)
    if repeats:
        rows = []
        for button in BUTTON:
            for fill in (0, 1, 9):
                for index, label in enumerate(what):
                    medians = [statistics.median(r[index] for r in repeats[name, button, fill]) for name in names]
                    rows.append((f"{button}, fill {fill + 1}, {label}", [with_ratio(m, medians[0]) for m in medians]))
        table(f"Ten fills in one process (medians of {max(1, args.runs // 2)} processes)", names, rows)
    if starts:
        def medians(index):
            return [statistics.median(s[index] for s in starts[name]) for name in names]
        rows = [(label, [with_ratio(m, figures[0]) for m in figures])
                for label, figures in (("exec to window mapped", medians(0)),
                                       ("UI-thread CPU, exec to mapped", medians(1)),
                                       ("UI-thread CPU, exec to idle", medians(2)))]
        rows.append(("threads when idle", [f"{t:g}" for t in medians(3)]))
        rows.append(("idle memory (VmRSS)", [f"{r / 2**20:.1f} MB" for r in medians(4)]))
        table(f"Start-up, medians of {args.start_runs} fresh processes", names, rows)


if __name__ == "__main__":
    main()
