// SPDX-License-Identifier: MIT
// PodMemory where blocks are not mapped pages of their own: the C library's heap serves every block, and
// none is kept.
#include <core/podmemory.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace PodMemory {

void *Resize(void *block, size_t, size_t &newBytes)
{
    void *resized = std::realloc(block, newBytes);
    if (!resized)
        throw std::bad_alloc();
    return resized;
}

void Free(void *block, size_t) noexcept
{
    std::free(block);
}

size_t KeptBytes() noexcept
{
    return 0;
}

void GiveBackKept() noexcept {}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    std::memcpy(target, source, bytes);
}

} // namespace PodMemory
