// SPDX-License-Identifier: MIT
#pragma once

/// How many more threads this process may start now, up to `most`. It starts them, each holding on until
/// all have started or the system has refused one, then ends them and waits until the system has counted
/// them off again. A limit on the user's processes (RLIMIT_NPROC, which counts threads), a pids cgroup or
/// a process near its share of them bounds it; threads that are started later find the same room.
int StartableThreads(int most) noexcept;
