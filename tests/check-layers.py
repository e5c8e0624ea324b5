#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Test include_roots: the compiler refuses an include from a layer that a layer does not reach. Builds,
in one run of the build tool, each case's source (tests/CMakeLists.txt), a source of a layer's library that
includes first a header of its own layer and then one of a layer it does not reach, and checks that each
fails on the second include, not found, and on nothing else.

Arguments: the build folder, then one TARGET=HEADER a case."""
import re
import subprocess
import sys

build, cases = sys.argv[1], dict(case.split('=', 1) for case in sys.argv[2:])
result = subprocess.run(['cmake', '--build', build, '--target', *cases, '--', '-k', '0'],
                        capture_output=True, text=True)
output = result.stdout + result.stderr
failed = []
for target, header in cases.items():
    refused = re.search(rf'{re.escape(target)}\.cpp:2:\d+: fatal error: {re.escape(header)}: No such file',
                        output)
    own_refused = re.search(rf'{re.escape(target)}\.cpp:1:\d+: ', output)
    if not refused or own_refused:
        failed.append(target)
    print(f"{target}: {'refused' if refused else 'NOT refused'} <{header}>"
          f"{'; its own layer refused too' if own_refused else ''}")
if result.returncode == 0 or failed:
    sys.exit(f'the layers are not kept for {failed}:\n{output}')
