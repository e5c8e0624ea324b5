# SPDX-License-Identifier: MIT
"""Checks that each .ts file translates every word of the sources, and nothing else: lupdate reads the
source folders whole, into a fresh file, and each .ts file must hold the same messages, each finished and
not empty. A word in a source that the translations' list leaves out, or one added without its
translation, fails it.

Usage: check-translations.py <lupdate> --sources <folder>... --ts <file.ts>..."""

import argparse
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def messages(ts):
    """(context, source) -> the <translation> element, of every message in `ts`."""
    found = {}
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found[(name, message.findtext("source"))] = message.find("translation")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lupdate")
    parser.add_argument("--sources", nargs="+", required=True)
    parser.add_argument("--ts", nargs="+", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        fresh = Path(scratch) / "fresh.ts"
        subprocess.run([args.lupdate, "-silent", "-locations", "none", "-no-obsolete", *args.sources,
                        "-ts", str(fresh)], check=True)
        wanted = set(messages(fresh))
    if not wanted:
        sys.exit("lupdate found no words in the sources; is it reading the right folders?")

    faults = []
    for ts in args.ts:
        held = messages(ts)
        for key in sorted(wanted - held.keys()):
            faults.append(f"{ts}: no translation of {key[1]!r} ({key[0]})")
        for key in sorted(held.keys() - wanted):
            faults.append(f"{ts}: {key[1]!r} ({key[0]}) is in no source")
        for key in sorted(wanted & held.keys()):
            translation = held[key]
            if translation is None or translation.get("type") or not (translation.text or "").strip():
                faults.append(f"{ts}: the translation of {key[1]!r} ({key[0]}) is unfinished")
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


main()
