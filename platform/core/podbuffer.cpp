#include <core/podbuffer.h>

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace PodMemory {

#if defined(__linux__)

namespace {

// From this size on a block is mapped pages of its own. Below it the C library's heap serves it, but
// the heap would copy a large block each time it grows, and would keep freed large blocks for itself.
constexpr size_t kMappedFrom = size_t(1) << 20;

size_t RoundToPages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

void *Resize(void *block, size_t oldBytes, size_t &newBytes)
{
    if (newBytes < kMappedFrom) {
        void *resized = std::realloc(block, newBytes);
        if (!resized)
            throw std::bad_alloc();
        return resized;
    }
    const size_t mappedBytes = RoundToPages(newBytes);
    void *mapped = oldBytes >= kMappedFrom ? mremap(block, oldBytes, mappedBytes, MREMAP_MAYMOVE)
                                           : mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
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
    if (bytes >= kMappedFrom)
        munmap(block, bytes);
    else
        std::free(block);
}

#else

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

#endif

} // namespace PodMemory
