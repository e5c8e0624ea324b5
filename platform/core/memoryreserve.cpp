// SPDX-License-Identifier: MIT
#include <core/memoryreserve.h>

#include <sys/mman.h>

// Holds a block of inaccessible address space in FBlock, which is null exactly while nothing is
// held, so repeated calls of Acquire or Release do nothing. Room probes with a mapping of its own
// and leaves FBlock alone.
bool TMemoryReserve::Acquire() noexcept
{
    if (FBlock)
        return true;
    // Inaccessible and not backed: the block costs addresses, never memory.
    void *block = mmap(nullptr, FBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    FBlock = block;
    return true;
}

void TMemoryReserve::Release() noexcept
{
    if (!FBlock)
        return;
    munmap(FBlock, FBytes);
    FBlock = nullptr;
}

bool TMemoryReserve::Room(std::size_t bytes) noexcept
{
    void *block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, bytes);
    return true;
}
