// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

/// The memory of TPodBuffer's blocks (core/podbuffer.h): the C library's heap for small blocks, and, on
/// Linux, mapped pages of their own for large ones, of which two given back are kept for the next.
namespace PodMemory {
/// From this size on a block is mapped pages of its own; below it the C library's heap serves it.
/// Mapped blocks grow by remapping, may have their pages mapped in ahead by the page helpers
/// (core/pagehelpers.h, see TPodBuffer::MappedData), and are copied in pieces on several threads (Copy).
#if defined(__linux__)
inline constexpr size_t kMappedFrom = size_t(1) << 20;
#else
inline constexpr size_t kMappedFrom = ~size_t(0);
#endif

/// Resizes a block of `oldBytes` to at least `newBytes`, keeping its contents, and returns it with the
/// size it was given. A new mapped block is made from one that Free kept, when there is one. Throws
/// std::bad_alloc, leaving the block as it was, when memory runs out even without the blocks kept.
void *Resize(void *block, size_t oldBytes, size_t &newBytes);
/// Gives back a block that Resize returned with size `bytes`. A mapped block is kept for the next Resize
/// instead, its pages mapped in still, unless two are kept already or the address space is limited.
void Free(void *block, size_t bytes) noexcept;
/// The bytes of the mapped blocks that Free kept.
size_t KeptBytes() noexcept;
/// Unmaps the blocks that Free kept.
void GiveBackKept() noexcept;

/// The owners of a block that two or more TPodBuffers share, and its size.
struct TShares
{
    int Owners;
    size_t Bytes;
};

/// Copies `bytes` from `source` to `target`, which don't overlap: a copy the size of a mapped block is
/// shared with the page helpers (PageHelpers::Copy), so that it ends sooner.
void Copy(void *target, const void *source, size_t bytes) noexcept;
} // namespace PodMemory
