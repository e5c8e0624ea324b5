#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the includes between the project's own C++ files: no circle between files, and each folder
reaching only the folders of the layers it reaches, as the build tells them in layers.json (see
listfill_layer() in the top-level CMakeLists.txt). A file's header and source count as one unit (x.h, x.cpp,
and x_<platform>.cpp), so a circle through a source file is found too. Prints each circle or crossing and
fails on any; --graph prints the units' includes instead.

Usage: check-includes.py [--graph] [<layers.json>], by default build/release/layers.json."""
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LAYERS_FILE = next((a for a in sys.argv[1:] if not a.startswith('--')), ROOT / 'build/release/layers.json')
LAYERS = json.loads(Path(LAYERS_FILE).read_text(encoding='utf-8'))
# An include prefix and the folder it names.
PREFIXES = {prefix: layer['folder'] for prefix, layer in LAYERS.items()}
# What each folder may include, besides itself; a folder missing here (tests, bench) may include any.
ALLOWED = {layer['folder']: {PREFIXES[r] for r in layer['reaches']} for layer in LAYERS.values()}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def unit(path):
    """The unit that a file belongs to: its folder and its name without extension or platform suffix."""
    stem = re.sub(r'_(linux|portable)$', '', path.stem)
    return f'{path.parent.as_posix()}/{stem}'


def included(source, bracket, name):
    """The project file that an include names, or None for a system or generated header."""
    if bracket == '"':
        local = source.parent / name
        return local if (ROOT / local).exists() else None
    prefix, _, rest = name.partition('/')
    if prefix in PREFIXES and (ROOT / PREFIXES[prefix] / rest).exists():
        return Path(PREFIXES[prefix]) / rest
    return None


def sources():
    """The project's C++ files, relative to the top: those of the source folders, not of build trees."""
    for folder in [*PREFIXES.values(), 'tests', 'bench']:
        for path in sorted((ROOT / folder).rglob('*')):
            if path.suffix in ('.h', '.cpp'):
                yield path.relative_to(ROOT)


def graph():
    edges, crossings = {}, []
    for source in sources():
        for bracket, header in INCLUDE.findall((ROOT / source).read_text(encoding='utf-8')):
            target = included(source, bracket, header)
            if target is None:
                continue
            here, there = source.parent.as_posix(), target.parent.as_posix()
            if here != there and here in ALLOWED and there not in ALLOWED[here]:
                crossings.append(f'{source} includes {target}')
            if unit(source) != unit(target):
                edges.setdefault(unit(source), set()).add(unit(target))
    return edges, crossings


def circles(edges):
    """Every circle found by a depth-first walk, each as the units along it."""
    found, state, path = [], {}, []

    def walk(node):
        state[node] = 'open'
        path.append(node)
        for next in sorted(edges.get(node, ())):
            if state.get(next) == 'open':
                found.append(path[path.index(next):] + [next])
            elif next not in state:
                walk(next)
        path.pop()
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            walk(node)
    return found


def main():
    edges, crossings = graph()
    if '--graph' in sys.argv[1:]:
        for node in sorted(edges):
            print(f'{node} -> {", ".join(sorted(edges[node]))}')
        return 0
    problems = [' -> '.join(c) for c in circles(edges)] + crossings
    for problem in problems:
        print(problem)
    print(f'{len(edges)} units: ' + ('no circle, no crossing' if not problems else f'{len(problems)} problems'))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
