# SPDX-License-Identifier: MIT
"""A thread that the system refuses after the program has counted the room for its threads, as when
another process of the same user takes that room meanwhile: whichever it is, each run either shows the
window, fills 50,000 and 1,000,000 lines of both styles right and ends with exit code 0 when closed, or
says in one line on standard error why it cannot go on and ends with exit code 1, whether or not its
window has shown by then. It must never hang, nor end by a signal. Where that line tells how many
threads the system started before it refused one, it tells the truth: k-1 where the k-th and every one
after it are refused, and no such line where the k-th alone is, a refusal that passes by.

Two ways:
- a stand-in for pthread_create, preloaded into the program (refusethread.cpp), refuses the k-th thread
  that the process asks for, or the k-th and every one after it, for every k up to the number of threads
  that a whole run asks for, counted first by a run that refuses none;
- under a real limit on the user's threads (RLIMIT_NPROC), another process of the same user takes every
  thread that is left at a chosen moment while the program starts, and holds them to the end.

Each run goes as those of test_thread_limit.py do, in a process, a session bus and an X server of its own;
the second way needs what that test needs, and is left out where no user namespace may be made.

Usage: test_thread_refusal.py PROGRAM SHIM"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from harness import Failure, check, run
from test_thread_limit import (SIDE_BY_SIDE, LimitedProgram, as_user, in_a_process, judge, reachable_by_user,
                               run_place)

# The other process: once the moment has come, it starts threads until the system refuses one, and holds
# them until it is ended. The moment is a time after the start, in seconds, or the moment the program
# starts counting the threads it may start ("counting"), or the moment it has counted them and ends those it
# counted with ("counted"), as the program's threads in /proc tell: the program is its parent.
TAKE_THE_REST = """
import os, sys, threading, time
moment = sys.argv[1]
if moment in ("counting", "counted"):
    tasks = f"/proc/{os.getppid()}/task"
    most, given_up = 1, time.monotonic() + 5  # a moment missed is not waited for to the end
    while most == 1 or (moment == "counted" and len(os.listdir(tasks)) >= most and time.monotonic() < given_up):
        most = max(most, len(os.listdir(tasks)))
else:
    time.sleep(float(moment))
threading.stack_size(64 << 10)
hold = threading.Event()
try:
    while True:
        threading.Thread(target=hold.wait, daemon=True).start()
except RuntimeError:
    pass
hold.wait()
"""
# Room for every thread the program starts, and more; the moments, in seconds after it starts.
LIMIT = 24
MOMENTS = ("counting", "counted", 0, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 1)


def preloaded(executable, shim, **variables):
    """The command that starts the program with the shim, and the shim's variables."""
    # The sanitizers' runtime would rather come first; the shim uses nothing of it.
    options = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0")))
    return ["env", f"LD_PRELOAD={shim}", f"ASAN_OPTIONS={options}",
            *(f"{name}={value}" for name, value in variables.items()), executable]


def shim_run(executable, shim, refused, idle):
    """A run where the shim refuses `refused` ("k" or "k+"): what it did, or raises Failure."""
    with run_place(user=False) as runtime_dir:
        program = LimitedProgram(preloaded(executable, shim, LISTFILL_REFUSE_THREAD=refused), runtime_dir,
                                 user=False)
        try:
            said = judge(program, f"with thread {refused} refused", json.loads(idle))
            check_told(said, refused)
            return said
        finally:
            program.end()


def check_told(said, refused):
    """The line that tells how many threads the system started before it refused one tells the truth:
    the program asks for none before it counts them, and a refusal that passes by ends no count."""
    told = re.search(r"the system started only (\d+)", said)
    if told and refused.endswith("+"):
        check(int(told[1]) == int(refused[:-1]) - 1, f"with thread {refused} refused, the program says: {said}")
    check(not told or refused.endswith("+"), f"with thread {refused} alone refused, the program says: {said}")


def counting_run(executable, shim):
    """A whole run that refuses no thread: how many threads it asks for, and those it had at idle, as JSON."""
    with run_place(user=False) as runtime_dir:
        asked = os.path.join(runtime_dir, "asked")
        program = LimitedProgram(preloaded(executable, shim, LISTFILL_THREADS_ASKED=asked), runtime_dir, user=False)
        try:
            said = judge(program, "with no thread refused")
            check(said.startswith("window"), f"with no thread refused: {said}")
            return json.dumps({"asked": int(open(asked).read()), "idle": program.idle})
        finally:
            program.end()


def taken_run(executable, moment, idle):
    """A run under a real limit whose rest another process takes at `moment` (see TAKE_THE_REST)."""
    with run_place() as runtime_dir:
        script = f'{sys.executable} -c "$1" "$2" 2>/dev/null & exec "$3"'
        command = ["unshare", "--user", "--map-current-user", "prlimit", f"--nproc={LIMIT}", "sh", "-c", script,
                   "sh", TAKE_THE_REST, str(moment), executable]
        program = LimitedProgram(command, runtime_dir)
        try:
            return judge(program, f"with the threads taken at {moment}", json.loads(idle))
        finally:
            program.end()


def test(executable, shim):
    passed, said = in_a_process(__file__, "count", executable, shim)
    check(passed, f"the run that refuses no thread: {said}")
    counted = json.loads(said)
    asked, idle = counted["asked"], json.dumps(counted["idle"])
    check(asked > 0, "the shim counted no thread")
    print(f"a whole run asks for {asked} threads, and has at idle {idle}")
    runs = [("shim", f"{k}{every}") for k in range(1, asked + 1) for every in ("", "+")]
    namespaces = subprocess.run([*as_user(), "unshare", "--user", "--map-current-user", "true"],
                                capture_output=True).returncode == 0
    if not namespaces:
        print("the runs under a real limit are left out: this user may not make a user namespace")
    with tempfile.TemporaryDirectory(prefix="listfill-program-") as folder, ThreadPoolExecutor(SIDE_BY_SIDE) as pool:
        if namespaces:
            runs += [("taken", str(moment)) for moment in MOMENTS]
            taken_executable = reachable_by_user(executable, folder)

        def one(kind, argument):
            if kind == "shim":
                return in_a_process(__file__, kind, executable, shim, argument, idle)
            return in_a_process(__file__, kind, taken_executable, argument, idle)

        outcomes = list(pool.map(lambda r: (r, *one(*r)), runs))
    for (kind, argument), passed, said in outcomes:
        what = f"thread {argument} refused" if kind == "shim" else f"threads taken at {argument}"
        print(f"{what}: {'' if passed else 'FAILED: '}{said}")
    failed = [argument for (kind, argument), passed, _ in outcomes if not passed]
    check(not failed, f"the runs {failed} failed")


def one_of_them():
    kind, *arguments = sys.argv[1:]
    try:
        if kind == "count":
            print(counting_run(*arguments))
        elif kind == "shim":
            print(shim_run(*arguments))
        else:
            print(taken_run(*arguments))
    except Failure as failure:
        print(f"{failure}")
        sys.exit(1)


if __name__ == "__main__" and sys.argv[1:2] and sys.argv[1] in ("count", "shim", "taken"):
    one_of_them()
elif __name__ == "__main__":
    run(lambda executable: test(executable, sys.argv[2]))
