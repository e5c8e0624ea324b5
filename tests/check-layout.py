# SPDX-License-Identifier: MIT
"""HACKING.md's layout stays true: under "## Layout", each "### `folder/`" section (and "### The top")
has a table whose first column names files in backticks, and every file that git tracks directly in that
folder has its row, and every row names a tracked file. A name may be a glob (`test_*.py`), a folder of
its own (`source/`), a path below the folder (`.ci/run`), or several files of one stem (`errors.h/.cpp`).

Usage: check-layout.py <source tree>"""

import fnmatch
import os
import re
import subprocess
import sys


def sections(text):
    """{folder: [names]} of the layout's tables; the top is ''."""
    layout = text.split("\n## Layout", 1)[1].split("\n## ", 1)[0]
    tables, folder = {}, None
    for line in layout.splitlines():
        heading = re.match(r"### (?:`([^`]+)`|The top)\s*$", line)
        if heading:
            folder = (heading.group(1) or "").rstrip("/")
            tables.setdefault(folder, [])
        elif folder is not None and line.startswith("| `"):
            first = line.split("|")[1]
            tables[folder].extend(n for name in re.findall(r"`([^`]+)`", first) for n in expand(name))
    return tables


def expand(name):
    """`errors.h/.cpp` is errors.h and errors.cpp; anything else is itself."""
    parts = name.split("/")
    if len(parts) > 1 and all(part.startswith(".") for part in parts[1:]):
        stem = parts[0].split(".")[0]
        return [parts[0]] + [stem + part for part in parts[1:]]
    return [name]


def main():
    source = sys.argv[1]
    tracked = subprocess.run(["git", "-C", source, "ls-files"], capture_output=True, text=True,
                             check=True).stdout.split()
    tables = sections(open(os.path.join(source, "HACKING.md"), encoding="utf-8").read())
    failures = []
    for folder, names in tables.items():
        prefix = folder + "/" if folder else ""
        mine = [path[len(prefix):] for path in tracked if path.startswith(prefix)]
        direct = [path for path in mine if "/" not in path]
        for name in names:
            if name.endswith("/"):
                if not any(path.startswith(name) for path in mine):
                    failures.append(f"{prefix}{name}: a row in HACKING.md, but no such folder is tracked")
            elif not fnmatch.filter(mine, name):
                failures.append(f"{prefix}{name}: a row in HACKING.md, but no such file is tracked")
        covered = set()
        for name in names:
            covered.update(fnmatch.filter(direct, name))
        for path in direct:
            if path not in covered:
                failures.append(f"{prefix}{path}: tracked, but HACKING.md's layout has no row for it")
    # A tracked folder with files of its own and no table of its own, nor a row in its parent's.
    for path in tracked:
        folder = os.path.dirname(path)
        if folder in tables:
            continue
        parent, rest = folder, ""
        while parent and parent not in tables:
            parent, rest = os.path.dirname(parent), os.path.basename(parent) + "/" + rest
        names = tables.get(parent, [])
        relative = path[len(parent) + 1:] if parent else path
        if not any(relative.startswith(n) for n in names if n.endswith("/")) and relative not in names:
            failures.append(f"{path}: tracked, but HACKING.md's layout has neither a table for its folder "
                            "nor a row for it")
    for failure in failures:
        print(f"FAILED: {failure}")
    if not failures:
        print(f"passed: {len(tables)} tables, {len(tracked)} tracked files")
    sys.exit(1 if failures else 0)


main()
