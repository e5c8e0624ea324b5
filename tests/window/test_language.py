# SPDX-License-Identifier: MIT
"""The program in the user's language, in the real program as a screen reader reads it: under a Japanese
locale the cost label's words, the names of the list, the entry and the label, each row's position and
the entry's context menu (the toolkit's own words) are Japanese, under the C locale English, and in both the figures group their digits; each
button's description, and the tooltip that shows with the pointer at rest on it, tell what it does in that
language; the
window's title and the buttons' captions stay as they are. The Japanese locale is compiled
for the test with localedef, so that the machine needs none installed.

Needs a session bus, on which the AT-SPI bus is started on demand."""

import os
import re
import subprocess
import tempfile
import time

from atspi import Atspi, find, find_application, press
from gi.repository import GLib
from harness import BUTTON, ENTRY, Program, check, compile_japanese_locale, run, wait_until

LIST_CENTRE = (95, 79)  # in the list, which has no tooltip

CASES = [
    # LANG, the label's lines after lbVirtual with the entry's 50,000, the third row's position, two
    # items of the entry's context menu as AT-SPI names them, the names of the list, the entry and
    # the label, and what each button tells
    ("ja_JP.UTF-8", "50,001 行", "リスト 0 B", "50,001 行中 3 行目", ["元に戻す(U)", "上(S)"],
     ("生成した行", "生成する行数", "作成の状況"),
     {"lbStandard": "入力した数の行を生成し、各行の写しをリストに入れます",
      "lbVirtual": "入力した数の行を生成してリストに表示します。リストは行数だけを持ち、表示する行をその都度読みます"}),
    ("C", "50,001 rows", "list 0 B", "row 3 of 50,001", ["Undo", "Step up"],
     ("Generated lines", "Lines to generate", "Fill status"),
     {"lbStandard": "Generates as many lines as the entry says and fills the list with a copy of each",
      "lbVirtual": "Generates as many lines as the entry says and shows them in the list, which keeps only their "
                   "count and asks for each row it shows"}),
]


def context_menu_items(program):
    """The names of the items of the entry's context menu, opened with the right button and closed again,
    without their shortcuts. The application does not count a menu among its children, so it is found
    as a screen reader finds it: from the item that takes the focus."""
    focused = []
    listener = Atspi.EventListener.new(lambda event: focused.append(event.source))
    listener.register("object:state-changed:focused")
    try:
        program.click(*ENTRY, button=3)
        time.sleep(0.5)
        program.press_key("Down")

        def menu():
            GLib.MainContext.default().iteration(False)
            parents = [item.get_parent() for item in focused if item.get_role() == Atspi.Role.MENU_ITEM]
            return next((parent for parent in parents if parent is not None), None)

        popup = wait_until(menu, 10, "an item of the entry's context menu to take the focus")
        items = [popup.get_child_at_index(i).get_name().split("\t")[0] for i in range(popup.get_child_count())]
        program.press_key("Escape")
        return items
    finally:
        listener.deregister("object:state-changed:focused")


def button_tooltip(program, application, caption):
    """The text of the tooltip that shows with the pointer at rest on the button `caption`, found over AT-SPI
    among the application's windows; the pointer then leaves for the list, which has none."""
    program.hover(*BUTTON[caption])

    def tip_text(window):
        """The tooltip's text if `window` is one; None also when it went while it was asked."""
        try:
            return window.get_name() if window is not None and window.get_role() == Atspi.Role.TOOL_TIP else None
        except GLib.Error:
            return None

    def shown():
        application.clear_cache()  # a tooltip's window comes and goes without telling AT-SPI's cache
        windows = [application.get_child_at_index(i) for i in range(application.get_child_count())]
        tips = [text for text in map(tip_text, windows) if text is not None]
        return tips[0] if tips else None

    try:
        return wait_until(shown, 20, f"a tooltip over {caption}")
    finally:
        program.hover(*LIST_CENTRE)
        wait_until(lambda: shown() is None, 20, f"the tooltip over {caption} to go")


def check_language(executable, lang, first, last, position, menu_items, names, tells):
    program = Program(executable, env={"LANG": lang, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    try:
        application = wait_until(lambda: find_application("listfill"), 20, f"listfill on the AT-SPI bus ({lang})")
        virtual = wait_until(lambda: find(application, Atspi.Role.PUSH_BUTTON, "lbVirtual"), 10,
                             f"a button captioned lbVirtual ({lang})")
        check(find(application, Atspi.Role.PUSH_BUTTON, "lbStandard") is not None,
              f"no button captioned lbStandard ({lang})")
        # The label is the fill's status: named by what it tells, its text being its description.
        label = find(application, Atspi.Role.STATUS_BAR)
        check(label is not None, f"the cost label is not found as a status bar ({lang})")
        list_box, entry = find(application, Atspi.Role.LIST), find(application, Atspi.Role.SPIN_BUTTON)
        named = tuple(one.get_name() for one in (list_box, entry, label))
        check(named == names, f"the list, the entry and the label are named {named}, not {names}, under LANG={lang}")
        program.activate()
        for caption, expected in tells.items():
            button = find(application, Atspi.Role.PUSH_BUTTON, caption)
            described = button.get_description()
            check(described == expected, f"{caption} tells {described!r}, not {expected!r}, under LANG={lang}")
            tip = button_tooltip(program, application, caption)
            check(tip == expected, f"{caption}'s tooltip reads {tip!r}, not {expected!r}, under LANG={lang}")
        press(virtual)
        lines = wait_until(lambda: (lambda text: len(text) == 3 and text)(label.get_description().split("\n")),
                           60, f"the label's three lines after lbVirtual ({lang}), not {label.get_description()!r}")
        check(lines[0] == first, f"the label's first line is {lines[0]!r}, not {first!r}, under LANG={lang}")
        check(re.fullmatch(r"\d+(\.\d)? ms", lines[1]) is not None, f"the time reads {lines[1]!r} under LANG={lang}")
        check(lines[2] == last, f"the label's last line is {lines[2]!r}, not {last!r}, under LANG={lang}")
        told = Atspi.Table.get_accessible_at(list_box, 2, 0).get_description()
        check(told == position, f"the third row's position reads {told!r}, not {position!r}, under LANG={lang}")
        items = context_menu_items(program)
        check(all(item in items for item in menu_items),
              f"the entry's context menu holds {items}, not {menu_items}, under LANG={lang}")
        program.close_and_expect_exit_0()
    finally:
        program.kill()


def test(executable):
    for name in [name for name in os.environ if name.startswith("LC_")] + ["LANGUAGE"]:
        os.environ.pop(name, None)
    with tempfile.TemporaryDirectory() as locales:
        compile_japanese_locale(locales)
        os.environ["LOCPATH"] = locales
        for case in CASES:
            check_language(executable, *case)


run(test)
