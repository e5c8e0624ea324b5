# SPDX-License-Identifier: MIT
"""Measures a fill from outside the process, as a user's click reaches it: the CPU time that the
program's UI thread uses from the click until it is idle again, read from the kernel's own accounting
(se.sum_exec_runtime in /proc/PID/task/PID/sched, in nanoseconds; /proc/PID/task/PID/stat has the same
in 10 ms ticks). Each run starts the program afresh in a real X window, types N into the entry, waits
until the program is idle, clicks the button and waits until it is idle again.

    outside.py LISTFILL LISTFILL_BENCH [--n 1000000] [--runs 5]

runs our program and the textbook way's window (LISTFILL_BENCH --textbook-window), both buttons, taking
turns, and prints each median and the textbook way's ÷ ours. Run it under a display, e.g. xvfb-run -a.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from harness import Program  # noqa: E402

# Where things are in the client area; both windows have the same layout.
BUTTON = {"standard": (190 + 11 + 37, 20 + 12), "virtual": (190 + 11 + 37, 46 + 12)}
ENTRY = (190 + 13 + 36, 75 + 10)
IDLE_FOR = 0.3  # seconds without more than IDLE_CPU of CPU time
IDLE_CPU = 0.0005


def ui_cpu_seconds(pid):
    with open(f"/proc/{pid}/task/{pid}/sched") as sched:
        for line in sched:
            if line.startswith("se.sum_exec_runtime"):
                return float(line.split(":")[1]) / 1000
    raise RuntimeError("no se.sum_exec_runtime in /proc/PID/task/PID/sched")


def wait_idle(pid, timeout=120):
    """Waits until the UI thread has used next to no CPU for IDLE_FOR; returns its CPU time then."""
    deadline = time.monotonic() + timeout
    mark, mark_time = ui_cpu_seconds(pid), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.01)
        now = ui_cpu_seconds(pid)
        if now - mark > IDLE_CPU:
            mark, mark_time = now, time.monotonic()
        elif time.monotonic() - mark_time >= IDLE_FOR:
            return mark
    raise RuntimeError("the program did not become idle")


def one_fill(command, button, n):
    program = Program(command[0], args=command[1:])
    try:
        program.click(*ENTRY)
        program.press_key("End")
        for _ in range(8):
            program.press_key("BackSpace")
        program.type_keys(str(n))
        pid = program.process.pid
        before = wait_idle(pid)
        program.click(*BUTTON[button])
        after = wait_idle(pid)
        return after - before
    finally:
        program.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("listfill")
    parser.add_argument("bench")
    parser.add_argument("--n", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    ways = {"ours": [args.listfill], "textbook": [args.bench, "--textbook-window"]}
    times = {(way, button): [] for way in ways for button in BUTTON}
    for run in range(args.runs):
        for button in BUTTON:
            for way, command in ways.items():
                times[way, button].append(one_fill(command, button, args.n))
                print(f"run {run + 1}: {way} {button} {times[way, button][-1] * 1000:.1f} ms", file=sys.stderr)

    print(f"UI-thread CPU from the click until idle, N = {args.n:,}, medians of {args.runs} fresh processes")
    for button in BUTTON:
        ours = statistics.median(times["ours", button])
        textbook = statistics.median(times["textbook", button])
        print(f"  {button:8} fill: ours {ours * 1000:8.1f} ms   textbook {textbook * 1000:8.1f} ms   "
              f"textbook ÷ ours {textbook / ours:6.1f}×")


if __name__ == "__main__":
    main()
