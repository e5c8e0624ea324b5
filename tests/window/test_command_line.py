# SPDX-License-Identifier: MIT
"""The command line, as any Qt program takes it: Qt's own arguments work (-display opens the window on the
display named, with no DISPLAY set, and an empty one on DISPLAY's; -platform and QT_QPA_PLATFORM choose
the platform); --help and --version print and end with exit code 0; any other argument, or one of Qt's
options without its value, gets one line of usage and exit code 2, with or without a display. Each of Qt's
options is read with its value, if it takes one, whatever follows.

Runs under an X server, whose display is named only by -display."""

import os
import subprocess
import time

from harness import Program, check, run

OFFSCREEN = ["-platform", "offscreen"]

# (arguments, environment added, exit code, what stdout must hold, what the one line on stderr must hold)
ENDS = {
    "--version": (OFFSCREEN + ["--version"], {}, 0, "listfill 1.0\n", None),
    "-v": (OFFSCREEN + ["-v"], {}, 0, "listfill 1.0\n", None),
    "--version, the platform from the environment": (["--version"], {"QT_QPA_PLATFORM": "offscreen"}, 0,
                                                     "listfill 1.0\n", None),
    "--help": (OFFSCREEN + ["--help"], {}, 0, "--version", None),
    "-h": (OFFSCREEN + ["-h"], {}, 0, "--help", None),
    "Qt's -style, taken by Qt": (OFFSCREEN + ["-style", "Fusion", "--version"], {}, 0, "listfill 1.0\n", None),
    "an unknown option": (OFFSCREEN + ["--rows", "5"], {}, 2, "", "Usage: listfill"),
    "an unknown short option": (OFFSCREEN + ["-x"], {}, 2, "", "Usage: listfill"),
    "an argument": (OFFSCREEN + ["50000"], {}, 2, "", "Usage: listfill"),
    "an empty argument": (OFFSCREEN + [""], {}, 2, "", "Usage: listfill"),
    "an unknown option, no display": (["--rows", "5"], {}, 2, "", "Usage: listfill"),
    "an unknown option, on X": (["--rows", "5"], {"DISPLAY": os.environ["DISPLAY"]}, 2, "", "Usage: listfill"),
    "an argument, no display": (["50000"], {}, 2, "", "Usage: listfill"),
    "--version, no display": (["--version"], {}, 0, "listfill 1.0\n", None),
    "--help-all, no display": (["--help-all"], {}, 0, "-display <display>", None),
    "-display without its value, no display": (["-display"], {}, 2, "", "'-display'"),
    "-display without its value, on X": (["-display"], {"DISPLAY": os.environ["DISPLAY"]}, 2, "", "'-display'"),
    "-platform without its value": (["-style", "Fusion", "-platform"], {}, 2, "", "'-platform'"),
}

# Each of Qt's options that takes a value, given one that looks like none of the program's own, and each of
# its switches: the program reads past them, as Qt takes them, to the --version after them.
QT_VALUES = {"-platformpluginpath": "/nowhere", "-platformtheme": "none", "-plugin": "none", "-display": ":99",
             "-geometry": "300x200+10+10", "-qwindowgeometry": "300x200+10+10", "-qwindowicon": "icon.png",
             "-icon": "icon.png", "-qwindowtitle": "Title", "-title": "Title", "-name": "listfill",
             "-visual": "0x21", "-session": "1234", "-style": "Fusion", "-stylesheet": "style.qss",
             "-qmljsdebugger": "port:3768"}
QT_SWITCHES = ("-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-testability")
for option, value in QT_VALUES.items():
    ENDS[f"Qt's {option} {value}, then --version"] = (OFFSCREEN + [option, value, "--version"], {}, 0,
                                                       "listfill 1.0\n", None)
for option in QT_SWITCHES:
    ENDS[f"Qt's {option}, then --version"] = (OFFSCREEN + [option, "--version"], {}, 0, "listfill 1.0\n", None)

# Started on these, the program runs until it is ended.
RUNS = {
    "-platform offscreen": (OFFSCREEN, {}),
    "QT_QPA_PLATFORM=offscreen": ([], {"QT_QPA_PLATFORM": "offscreen"}),
}


def bare_environment(extra):
    return {**{name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}, **extra}


def test(executable):
    for case, (args, extra, code, out, err) in ENDS.items():
        result = subprocess.run([executable, *args], env=bare_environment(extra), capture_output=True, text=True,
                                timeout=20)
        check(result.returncode == code, f"{case}: exit code {result.returncode}, not {code}: {result.stderr!r}")
        check(out in result.stdout if out else result.stdout == "", f"{case}: stdout {result.stdout!r}")
        if err is not None:
            lines = result.stderr.splitlines()
            check(len(lines) == 1 and err in lines[0], f"{case}: stderr {result.stderr!r}, not one line of usage")

    for case, (args, extra) in RUNS.items():
        process = subprocess.Popen([executable, *args], env=bare_environment(extra), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        time.sleep(3)
        code = process.poll()
        process.kill()
        _, err = process.communicate()
        check(code is None, f"{case}: ended with exit code {code}: {err!r}")

    # -display with no DISPLAY set: the window opens on the display named, and closes as usual; an empty
    # -display is none given, as the toolkit takes it, and the window opens on DISPLAY's.
    for args, unset in ((["-display", os.environ["DISPLAY"]], ["DISPLAY"]), (["-display", ""], [])):
        program = Program(executable, args=args, unset=unset, display_name=os.environ["DISPLAY"])
        try:
            program.close_and_expect_exit_0()
        finally:
            program.kill()


run(test)
