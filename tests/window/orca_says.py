#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Shows what Orca says for a sequence of steps in the running program: a tool to try things by hand.

    tests/window/orca_says.py PROGRAM [--wait SECONDS] [--log FILE (orca-says.log)] STEP...

Steps, in order:
    n=NUMBER        types NUMBER into the number entry and waits until the window is still
    lbStandard      clicks that button and waits until the fill has ended
    lbVirtual       the same
    orca            starts Orca here (without this step Orca starts before the first step)
    click=X,Y       clicks at (X, Y) in the client area (the list is at 0,0 to 190,158)
    sleep=SECONDS   waits
    anything else   a key by its X keysym name, or a chord of keys joined by "+": Down, Next
                    (PageDown), Prior (PageUp), Home, End, Tab, Shift_L+Tab, space, ...

After each key or click it prints, with the time since the key, what Orca said within --wait seconds
(default 1.5); key echo is shown in brackets. It runs on its own Xvfb (unless there is a display), its
own D-Bus session and a throwaway home, as the window test does. Example:

    tests/window/orca_says.py build/release/app/listfill n=1000000 lbVirtual orca Shift_L+Tab Shift_L+Tab End Home
"""

import argparse
import os
import time

from harness import Failure, Program
from screenreader import Orca, enable_accessibility, isolated_session


def main():
    isolated_session()
    parser = argparse.ArgumentParser(description="What Orca says for a sequence of steps.")
    parser.add_argument("program")
    parser.add_argument("--wait", type=float, default=1.5, help="seconds to listen after each key or click")
    parser.add_argument("--log", default="orca-says.log", help="where to keep Orca's debug log")
    parser.add_argument("steps", nargs="*")
    args = parser.parse_intermixed_args()

    enable_accessibility()
    program = Program(os.path.abspath(args.program))
    orca = None

    def start_orca():
        nonlocal orca
        orca = Orca(os.path.abspath(args.log))
        orca.wait_started()
        print(f"orca           started; its debug log: {orca.log_path}", flush=True)

    def listen(what, action, then=None):
        """Runs action(), then then() if given, and prints what Orca said within --wait seconds."""
        mark = orca.mark() if orca else 0
        start = time.monotonic()
        action()
        if then:
            then()
        if orca is None:
            print(f"{what:<14} (no Orca yet)", flush=True)
            return
        time.sleep(max(0.0, start + args.wait - time.monotonic()))
        said = orca.said_since(mark, key_echo=True)
        words = [f"+{s.when - start:.2f} s " + (f"[{s.text!r}]" if s.echo else repr(s.text)) for s in said]
        print(f"{what:<14} " + ("; ".join(words) if words else "(nothing)"), flush=True)

    try:
        if "orca" not in args.steps:
            start_orca()
        for step in args.steps:
            if step == "orca":
                start_orca()
            elif step.startswith("n="):
                program.set_n(int(step[2:]))
                program.wait_still()
                print(f"{step:<14} typed", flush=True)
            elif step in ("lbStandard", "lbVirtual"):
                listen(step, lambda: program.press_button(step), program.wait_filled)
            elif step.startswith("click="):
                x, y = (int(v) for v in step[6:].split(","))
                listen(step, lambda: program.click(x, y))
            elif step.startswith("sleep="):
                time.sleep(float(step[6:]))
            else:
                listen(step, lambda: program.press_chord(*step.split("+")))
        if orca and not orca.alive():
            print("Orca has ended", flush=True)
    except Failure as failure:
        raise SystemExit(f"FAILED: {failure}")
    finally:
        if orca:
            orca.stop()
        program.kill()


main()
