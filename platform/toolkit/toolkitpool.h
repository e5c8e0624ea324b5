// SPDX-License-Identifier: MIT
#pragma once

/// Where the toolkit's painting takes the threads that it splits large fills, image scaling and format
/// conversions across (not to be confused with our page helpers, core/pagehelpers.h).
enum class TPaintingThreads {
    None, ///< it paints on the calling thread, and needs no pool thread
    GlobalPool, ///< from QThreadPool's global instance, whose one thread is started ahead and kept for good
    OtherPool, ///< from a pool that the program cannot reach, whose threads come and go as Qt likes
    NotStarted, ///< from the global pool, whose thread did not start
};

/// Asks the toolkit to paint on the calling thread where its painting has a pool of its own, which the
/// program could neither start ahead nor keep: one thread fewer at idle, and none for the system to refuse
/// later. Where the toolkit does not read it, nothing changes; PrepareToolkitPool finds out which it was.
/// Called before the toolkit starts, as it reads this once.
void PaintOnCallingThread();

/// The room kept for the global pool's one thread, which painting needs where it takes its threads from
/// there; whether it does is found out only once the toolkit runs (PrepareToolkitPool).
inline constexpr int kPoolThreads = 1;

/// Paints once, on the calling thread, as the toolkit splits across threads, and finds out from the
/// threads that appeared meanwhile where painting takes them. Where that is QThreadPool's global instance,
/// its one thread (all the window's small paints need) has then started and is kept for good: when the
/// process can no longer start a thread, as when its address space is used up or its user may start no
/// more, that pool queues the work for a thread that never runs, and the painting that waits for it hangs.
/// Started ahead, its thread is only ever reused. Called once the toolkit runs, before any input, and
/// after EndOnRefusedToolkitThread: the probe's own painting would wait for good on a refused thread.
TPaintingThreads PrepareToolkitPool();
