# SPDX-License-Identifier: MIT
"""The window at the desktop's scale, as X tells it to programs (Xft.dpi in the root window's resources):
at 96, 144 and 192 dots per inch the whole window is drawn at 100 %, 150 % and 200 %, with the designed
layout in scaled pixels, and QT_SCALE_FACTOR scales on top of that. At each scale the client area has the
scaled size, the list shows as many rows as at 100 %, and a click on each control at its scaled place
works it: the entry takes a new N, and each button fills the list with the right rows. On the AT-SPI bus the
window, the list and a button lie where the screen shows them, in its pixels, and the rows are found there.

Needs a session bus, on which the AT-SPI bus is started on demand."""

from atspi import Atspi, find, find_application
from harness import BUTTON, BUTTON_RECT, ENTRY, LIST, Program, check, run, scaled, set_xft_dpi, wait_until

CASES = [
    # Xft.dpi, QT_SCALE_FACTOR, the scale the window is drawn at
    (96, None, 1.0),
    (144, None, 1.5),
    (192, None, 2.0),
    (144, "2", 3.0),
]
DESIGNED = (284, 158)


def extents(accessible):
    box = Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
    return (box.x, box.y, box.width, box.height)


def rows_in_view(list_box):
    """The rows the list shows, read where they are drawn: the rows at the points down its middle, in the
    screen's pixels, as a screen reader's mouse review finds them."""
    x, y, width, height = extents(list_box)
    names = set()
    for at in range(y, y + height, 2):
        row = Atspi.Component.get_accessible_at_point(list_box, x + width // 2, at, Atspi.CoordType.SCREEN)
        if row is not None:
            names.add(row.get_name())
    return len(names)


def row_count(list_box):
    return Atspi.Table.get_n_rows(list_box)


def fill_by_clicks(program, list_box, scale):
    """Presses lbStandard, types 20000 into the entry and presses lbVirtual, each by a click at its scaled
    place; returns the rows in view after the first fill."""
    program.click(*scaled(BUTTON["lbStandard"], scale))
    wait_until(lambda: row_count(list_box) == 50_001, 60, f"lbStandard's 50,001 rows at {scale:g}x")
    program.wait_still()
    in_view = rows_in_view(list_box)
    first = Atspi.Table.get_accessible_at(list_box, 0, 0).get_name()
    check(first == "    000000", f"the first row reads {first!r} after lbStandard at {scale:g}x")

    program.set_n(20000, at=scaled(ENTRY, scale))
    program.click(*scaled(BUTTON["lbVirtual"], scale))
    wait_until(lambda: row_count(list_box) == 20_001, 60, f"lbVirtual's 20,001 rows at {scale:g}x")
    last = Atspi.Table.get_accessible_at(list_box, 20_000, 0).get_name()
    check(last == "    020000", f"the last row reads {last!r} after lbVirtual at {scale:g}x")
    return in_view


def check_scale(executable, dpi, factor, scale):
    set_xft_dpi(dpi)
    env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    if factor:
        env["QT_SCALE_FACTOR"] = factor
    program = Program(executable, env=env)
    try:
        case = f"Xft.dpi {dpi}" + (f", QT_SCALE_FACTOR={factor}" if factor else "")
        size = tuple(program.client_rect()[2:])
        check(size == scaled(DESIGNED, scale), f"{case}: the client area is {size}, not {scaled(DESIGNED, scale)}")
        application = wait_until(lambda: find_application("listfill"), 20, f"listfill on the AT-SPI bus ({case})")
        list_box = wait_until(lambda: find(application, Atspi.Role.LIST), 10, f"the list ({case})")
        # Where the bus places the window and the list is where the screen shows them, in its pixels, so
        # that a magnifier sent there looks at them.
        client = program.client_rect()
        list_place = (client[0], client[1], *scaled(LIST[2:], scale))
        window = find(application, Atspi.Role.FRAME)
        button = find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual")
        x, y, width, height = BUTTON_RECT["lbVirtual"]
        left, top = scaled((x, y), scale)
        right, bottom = scaled((x + width, y + height), scale)
        button_place = (client[0] + left, client[1] + top, right - left, bottom - top)
        # At a scale of a fraction, the toolkit keeps the window's place in whole device-independent
        # pixels, so what lies in it may be told a pixel off.
        slack = 0 if scale == int(scale) else 1
        for what, accessible, place in (("the window", window, tuple(client)), ("the list", list_box, list_place),
                                        ("lbVirtual", button, button_place)):
            told = extents(accessible)
            check(all(abs(a - b) <= slack for a, b in zip(told, place)),
                  f"{case}: the bus places {what} at {told}, where the screen shows it at {place}")
        in_view = fill_by_clicks(program, list_box, scale)
        program.close_and_expect_exit_0()
        return in_view
    finally:
        program.kill()


def test(executable):
    rows = {}
    for dpi, factor, scale in CASES:
        rows[(dpi, factor)] = check_scale(executable, dpi, factor, scale)
    at_100 = rows[(96, None)]
    check(at_100 > 10, f"at 100 % the list shows {at_100} rows")
    for case, count in rows.items():
        check(count == at_100, f"at {case} the list shows {count} rows, not {at_100} as at 100 %")


run(test)
