# SPDX-License-Identifier: MIT
"""The manual page and --help tell the same options: those that --help lists, and those that the manual
page's OPTIONS section lists, each with its short and long spellings.

Usage: manual_page_test.py <listfill> <listfill.1>"""

import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--?[a-z][a-z-]*")


def help_options(executable):
    result = subprocess.run([executable, "--help"], capture_output=True, text=True, timeout=20,
                            env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    if result.returncode != 0:
        sys.exit(f"--help ended with exit code {result.returncode}: {result.stderr!r}")
    listed = result.stdout.split("Options:", 1)[1]
    # Each option's line begins with its spellings, then its description after two spaces.
    return {option for line in listed.splitlines() if line.strip()
            for option in OPTION.findall(re.split(r"\s{2,}", line.strip())[0])}


def manual_options(page):
    """The options of the .TP entries of the OPTIONS section, from their tag lines."""
    text = open(page, encoding="utf-8").read().replace("\\-", "-")
    section = text.split(".SH OPTIONS", 1)[1].split("\n.SH ", 1)[0]
    lines = section.splitlines()
    tags = [lines[i + 1] for i, line in enumerate(lines[:-1]) if line == ".TP"]
    return {option for tag in tags for option in OPTION.findall(re.sub(r'"[^"]*"', " ", tag))}


def main():
    executable, page = sys.argv[1:3]
    told, documented = help_options(executable), manual_options(page)
    if not told:
        sys.exit("--help lists no options")
    if told != documented:
        sys.exit(f"--help lists {sorted(told)}, the manual page {sorted(documented)}")


main()
