// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>

/// Our page helpers: a few threads of our own that map in the pages of large blocks ahead of their use
/// and copy pieces of large copies. A page fault costs microseconds on a virtual machine, mostly in the
/// kernel, and a million lines touch thousands of fresh pages; on other threads those faults leave the
/// UI thread's time alone. Not to be confused with the toolkit's thread pool (widgets/toolkitpool.h).
///
/// They work only on blocks that are mapped pages of their own (PodMemory's, from PodMemory::kMappedFrom
/// on), which their owner gives back only after Forget. Where no helper thread can be had, or on systems
/// without them, Prefault and Pace do nothing and Copy copies on the calling thread.
namespace PageHelpers {

/// Has the helpers map in the pages of one or two blocks before they are first written, front to back
/// and at the same pace across the two, a few MiB ahead of where Pace says their owner has come, so that
/// the thread that writes them then takes few page faults. Pages mapped in already are left as they
/// are. It changes no byte of them, and the owner may write them meanwhile. Blocks asked for earlier
/// come first. A null block is left out.
void Prefault(void *first, size_t firstBytes, void *second = nullptr, size_t secondBytes = 0) noexcept;

/// Says that the owner of a block given to Prefault has come `bytes` into it.
void Pace(const void *block, size_t bytes) noexcept;

/// How many helper threads there are: half the processors that the process may use, at most four, and
/// none where that would be only one (on one to three processors), since a single helper cannot keep
/// ahead of the thread that it helps.
unsigned Count() noexcept;

/// Copies `bytes` from `source` to `target`, which don't overlap, split into pieces that the helpers copy
/// while the calling thread copies one and waits for the rest, so that it ends sooner; nothing else runs
/// on the calling thread meanwhile. Worth it for copies the size of a mapped block.
void Copy(void *target, const void *source, size_t bytes) noexcept;

/// Waits until no helper works on the block at `block`, and drops what was still to be done there: its
/// owner calls this before it moves or gives back the block.
void Forget(const void *block) noexcept;

/// For tests only, and never set in the program: a helper calls this inside its work on a block's pages,
/// between taking a chunk of them and counting it done, with the block's start; a test can hold it there.
inline std::atomic<void (*)(const void *block)> WhileWorkingForTests = nullptr;

} // namespace PageHelpers
