# SPDX-License-Identifier: MIT
"""The window in the colours that Qt reads from the desktop, the high-contrast themes' too: under Qt's GTK
platform theme with GTK_THEME set to HighContrast, HighContrastInverse and Adwaita:dark, the window's face
and the empty list's background, read from a screenshot, are the button and base colours of the palette
that the toolkit reports under the same desktop (tests/toolkitprobe.cpp), whatever this Qt reads of the
theme. Each case prints whether Qt read anything of the theme, against the palette without one.

Needs the X server of its session. Arguments: the program, the probe."""

import os
import subprocess
import sys

from focus import Picture
from harness import Program, check, run, wait_until

PROBE = sys.argv[2]
THEMES = ["HighContrast", "HighContrastInverse", "Adwaita:dark"]
FACE = (190 + 5, 5)  # the panel, above the first button
LIST_INSIDE = (95, 100)  # the empty list, inside its frame


def gtk(theme):
    # GTK's own accessibility off: it would show the program twice.
    return {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": theme, "NO_AT_BRIDGE": "1"}


def toolkit_palette(env):
    result = subprocess.run([PROBE, "palette"], env={**os.environ, **env}, capture_output=True,
                            text=True, timeout=60)
    check(result.returncode == 0, f"the probe's exit code is {result.returncode}: {result.stderr}")
    return dict(field.split("=") for field in result.stdout.split())


def hex_colour(rgb):
    return "#" + "".join(f"{channel:02x}" for channel in rgb)


def window_colours(executable, env):
    program = Program(executable, env=env)
    try:
        width, height = program.client_rect()[2:]
        # A window not yet painted is of one colour; a painted one has the buttons' captions on it.
        def painted():
            pixels = program.image((0, 0, width, height))
            return len({pixels[i:i + 3] for i in range(0, len(pixels), 4)}) > 1
        wait_until(painted, 60, "the window's first paint")
        program.wait_still(still=0.3)
        picture = Picture.from_x(program.image((0, 0, width, height)), width, height)
        colours = {"button": hex_colour(picture.rows[FACE[1]][FACE[0]]),
                   "base": hex_colour(picture.rows[LIST_INSIDE[1]][LIST_INSIDE[0]])}
        program.close_and_expect_exit_0()
        return colours
    finally:
        program.kill()


def test(executable):
    plain = toolkit_palette({})
    failures = []
    for theme in THEMES:
        expected = toolkit_palette(gtk(theme))
        shown = window_colours(executable, gtk(theme))
        read = "reads" if expected != plain else "reads nothing of"
        print(f"{theme}: Qt {read} the theme ({expected}); the window shows {shown}")
        for role, colour in shown.items():
            if colour != expected[role]:
                failures.append(f"{theme}: the window's {role} colour is {colour}, not Qt's {expected[role]}")
    check(not failures, "; ".join(failures))


run(test)
