// SPDX-License-Identifier: MIT
#include <core/podbuffer.h>

#include <cstdlib>

#if defined(__linux__)
#include <core/pagehelpers.h>

#include <sys/mman.h>
#include <unistd.h>
#endif

namespace PodMemory {

#if defined(__linux__)

namespace {

// The heap would copy a large block each time it grows, and would keep freed large blocks for itself,
// so large blocks are mapped pages of their own.

size_t RoundToPages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 4097 bytes become 8192, while 4096 stay 4096.
    return (bytes + page - 1) / page * page;
}

} // namespace

// On failure the old block keeps its contents, as TPodBuffer::Reallocate promises. On return
// newBytes is the size obtained, from which the array computes its capacity.
void *Resize(void *block, size_t oldBytes, size_t &newBytes)
{
    if (newBytes < kMappedFrom) {
        void *resized = std::realloc(block, newBytes);
        if (!resized)
            throw std::bad_alloc();
        return resized;
    }
    const size_t mappedBytes = RoundToPages(newBytes);
    // A helper may still be mapping in pages at the old address, which mremap can take away.
    if (oldBytes >= kMappedFrom)
        PageHelpers::Forget(block);
    // A mapped block grows by moving its page mappings, so no bytes are copied; a heap or null
    // block gets a fresh mapping.
    void *mapped = oldBytes >= kMappedFrom ? mremap(block, oldBytes, mappedBytes, MREMAP_MAYMOVE)
                                           : mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // The heap block is freed only once the mapping exists, so the throw above loses nothing.
    if (oldBytes < kMappedFrom && block) {
        std::memcpy(mapped, block, std::min(oldBytes, newBytes));
        std::free(block);
    }
    newBytes = mappedBytes;
    return mapped;
}

void Free(void *block, size_t bytes) noexcept
{
    if (!block)
        return;
    // The size alone tells how the block was obtained, so it must lie on the same side of
    // kMappedFrom as in Resize.
    if (bytes >= kMappedFrom) {
        PageHelpers::Forget(block);
        munmap(block, bytes);
    } else {
        std::free(block);
    }
}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    if (bytes < kMappedFrom)
        std::memcpy(target, source, bytes);
    else
        PageHelpers::Copy(target, source, bytes);
}

#else

void *Resize(void *block, size_t, size_t &newBytes)
{
    // newBytes stays as asked for, since realloc doesn't report any rounding.
    void *resized = std::realloc(block, newBytes);
    if (!resized)
        throw std::bad_alloc();
    return resized;
}

void Free(void *block, size_t) noexcept
{
    std::free(block);
}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    std::memcpy(target, source, bytes);
}

#endif

} // namespace PodMemory
