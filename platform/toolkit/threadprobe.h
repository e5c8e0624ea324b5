// SPDX-License-Identifier: MIT
#pragma once

/// How many more threads this process may start now, up to `most`. It starts them, each holding on until
/// all have started or the system has refused one, then ends them and waits until the system has counted
/// them off again; a thread that the system refuses is asked for once more before the count ends, so that
/// a refusal that passes by leaves the count whole. A limit on the user's processes (RLIMIT_NPROC, which counts threads), a pids cgroup or
/// a process near its share of them bounds it; threads that are started later find the same room.
int StartableThreads(int most) noexcept;

/// The threads of this process that the system counts now, its entries in /proc/self/task: a thread that
/// has been joined may still be among them for a moment. -1 where they cannot be read.
int CountedThreads() noexcept;
