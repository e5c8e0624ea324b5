// SPDX-License-Identifier: MIT
#pragma once

/// The toolkit's thread pool (QThreadPool's global instance), which splits large fills and image scaling
/// across threads; not to be confused with our page helpers (core/pagehelpers.h). Qt 6.4's painting waits
/// for it: the scroll bars' fills go through it, so the pool needs at least one thread.

/// The most threads the pool is given. The window's paints are small, a few of the pool's pieces at
/// most, so more threads would only wait at idle; one is what painting needs to go on at all.
inline constexpr int kMostToolkitPoolThreads = 1;

/// Starts up to `most` threads of the pool now (no more than kMostToolkitPoolThreads) and keeps them for
/// good; returns how many started. When the process cannot start a thread, as when its address space is
/// used up or its user may start no more, Qt 6.4's pool queues the work for a thread that never runs, and
/// the painting that waits for it hangs. Started ahead, its threads are only ever reused. None started
/// means that the toolkit cannot paint.
int PrepareToolkitPool(int most);
