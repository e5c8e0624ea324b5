// SPDX-License-Identifier: MIT
#pragma once

/// The toolkit's thread pool (QThreadPool's global instance), which splits large fills and image scaling
/// across threads; not to be confused with our page helpers (core/pagehelpers.h).
///
/// Starts every thread of the pool now and keeps them for good. When the process cannot start a thread,
/// as when its address space is used up, Qt 6.4's pool queues the work for a thread that never runs, and
/// the painting that waits for it hangs. Started ahead, its threads are only ever reused.
void PrepareToolkitPool();
