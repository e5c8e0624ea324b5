# SPDX-License-Identifier: MIT
"""scripts/test.sh runs every group of tests whatever failed before it, and its closing results tell each
group's outcome, the tests that were skipped and the groups that could not run, with an exit code that is
non-zero for any failure. It runs here on stand-ins for apt-get, cmake and ctest, which fail or skip as
each case says and record what ctest was asked to run.

Usage: test_script_test.py <source tree>"""

import os
import shutil
import subprocess
import sys
import tempfile

# Stand-ins: each step named in FAIL fails; the ctest of a group named in SKIP reports those tests skipped.
FAKE_CMAKE = r"""#!/bin/bash
case "$*" in
    "--preset release -DLISTFILL_REQUIRE_TEST_TOOLS=ON") step=release-configure ;;
    "--build --preset release") step=release-build ;;
    "--preset asan -DLISTFILL_REQUIRE_TEST_TOOLS=ON") step=asan-configure ;;
    "--build --preset asan") step=asan-build ;;
    *) echo "unexpected cmake $*" >&2; exit 99 ;;
esac
[[ " $FAIL " != *" $step "* ]]
"""
FAKE_CTEST = r"""#!/bin/bash
case "$*" in
    "--preset release --label-exclude alone") group=release ;;
    "--preset release --label-regex alone") group=alone ;;
    "--preset asan") group=asan ;;
    *) echo "unexpected ctest $*" >&2; exit 99 ;;
esac
echo "$group" >>"$CALLS"
skipped=()
[[ " $SKIP " != *" $group "* ]] || skipped=("window_sway" "window_orca_told_wayland")
if [[ " $FAIL " == *" $group "* ]]; then
    printf '50%% tests passed, 1 tests failed out of 2\n'
    status=8
else
    printf '100%% tests passed, 0 tests failed out of 2\n'
    status=0
fi
if [ ${#skipped[@]} -gt 0 ]; then
    printf '\nThe following tests did not run:\n'
    printf '\t%s - %s (Skipped)\n' 7 "${skipped[0]}" 9 "${skipped[1]}"
fi
[ "$status" -eq 0 ] || printf '\nThe following tests FAILED:\n\t  3 - unit1_test (Failed)\n'
exit "$status"
"""

# (name, steps that fail, groups with skipped tests, the groups ctest runs, lines the results hold, exit code)
CASES = [
    ("all pass", "", "", ["release", "alone", "asan"],
     ["release build: passed", "release tests: passed (100% tests passed, 0 tests failed out of 2; none skipped",
      "asan build: passed", "asan tests: passed"], 0),
    ("skipped tests are told", "", "release", ["release", "alone", "asan"],
     ["release tests: passed (100% tests passed, 0 tests failed out of 2; 2 skipped: window_sway "
      "window_orca_told_wayland"], 0),
    ("a failed group hides none after it", "release", "", ["release", "alone", "asan"],
     ["release tests: FAILED (50% tests passed", "release tests that run alone: passed", "asan tests: passed"], 1),
    ("a failed release build leaves the sanitizers' tests to run", "release-build", "", ["asan"],
     ["release build: FAILED", "release tests: NOT RUN, as the release build failed",
      "release tests that run alone: NOT RUN, as the release build failed", "asan tests: passed"], 1),
    ("a failed sanitizer build leaves the release tests to run", "asan-build", "", ["release", "alone"],
     ["asan build: FAILED", "asan tests: NOT RUN, as the asan build failed",
      "release tests that run alone: passed"], 1),
    ("a failed group at the end", "asan", "", ["release", "alone", "asan"], ["asan tests: FAILED"], 1),
]


def main():
    source = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="listfill-test-script-") as work:
        fakes = os.path.join(work, "bin")
        os.mkdir(fakes)
        for name, text in [("cmake", FAKE_CMAKE), ("ctest", FAKE_CTEST), ("apt-get", "#!/bin/bash\n")]:
            with open(os.path.join(fakes, name), "w") as script:
                script.write(text)
            os.chmod(os.path.join(fakes, name), 0o755)
        for name, failing, skipping, groups, lines, code in CASES:
            tree = os.path.join(work, "tree")
            shutil.rmtree(tree, ignore_errors=True)
            os.makedirs(os.path.join(tree, "scripts"))
            for script in ("test.sh", "deps.sh"):
                shutil.copy(os.path.join(source, "scripts", script), os.path.join(tree, "scripts"))
            calls = os.path.join(work, "calls")
            open(calls, "w").close()
            env = {"PATH": fakes + ":/usr/bin:/bin", "HOME": work, "FAIL": failing, "SKIP": skipping,
                   "CALLS": calls}
            result = subprocess.run(["bash", "scripts/test.sh"], cwd=tree, env=env, capture_output=True, text=True,
                                    stdin=subprocess.DEVNULL, timeout=120)
            results = result.stdout.split("== results\n")[-1]
            ran = open(calls).read().split()
            problems = [f"ctest ran {ran}, not {groups}"] if ran != groups else []
            problems += [f"no line with {line!r}" for line in lines
                         if not any(l.startswith(line) for l in results.splitlines())]
            if result.returncode != code:
                problems.append(f"exit code {result.returncode}, not {code}")
            if problems:
                failures.append(f"{name}: {'; '.join(problems)}; results:\n{results}{result.stderr[-800:]}")
            else:
                print(f"ok: {name}")
    for failure in failures:
        print(f"FAILED: {failure}")
    sys.exit(1 if failures else 0)


main()
