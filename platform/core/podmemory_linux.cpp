// SPDX-License-Identifier: MIT
#include <core/podmemory.h>

#include <core/pagehelpers.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace PodMemory {

namespace {

// The heap would copy a large block each time it grows, and would keep freed large blocks for itself,
// so large blocks are mapped pages of their own.

size_t RoundToPages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Mapped blocks given back, kept with their pages mapped in for the next blocks asked for: the next
// fill then writes into pages that cost no fault, and the last fill's pages are not unmapped in the
// middle of it. Two are kept, a text store's two buffers. Under a limit on the address space none is
// kept, since what they hold could leave too little for anything else.
class TKept
{
public:
    static TKept &Instance()
    {
        static TKept *const kept = new TKept; // never destroyed: blocks may be given back at the end
        return *kept;
    }

    bool Keep(void *block, size_t bytes)
    {
        rlimit limit;
        if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
            return false;
        const std::lock_guard lock(FMutex);
        if (FBlocks.size() >= kBlocks)
            return false;
        FBlocks.push_back({block, bytes});
        return true;
    }

    // A kept block made `bytes` long: the smallest that is as long, cut to size, or else the longest,
    // grown. Null when none is kept, or when growing it fails (it is unmapped then).
    void *Take(size_t bytes)
    {
        TBlock taken;
        {
            const std::lock_guard lock(FMutex);
            if (FBlocks.empty())
                return nullptr;
            auto best = FBlocks.begin();
            for (auto block = FBlocks.begin(); block != FBlocks.end(); ++block) {
                const bool fits = block->Bytes >= bytes, bestFits = best->Bytes >= bytes;
                if (fits ? !bestFits || block->Bytes < best->Bytes : !bestFits && block->Bytes > best->Bytes)
                    best = block;
            }
            taken = *best;
            FBlocks.erase(best);
        }
        if (taken.Bytes == bytes)
            return taken.Block;
        void *resized = mremap(taken.Block, taken.Bytes, bytes, taken.Bytes > bytes ? 0 : MREMAP_MAYMOVE);
        if (resized != MAP_FAILED)
            return resized;
        munmap(taken.Block, taken.Bytes);
        return nullptr;
    }

    size_t Bytes()
    {
        const std::lock_guard lock(FMutex);
        size_t bytes = 0;
        for (const TBlock &block : FBlocks)
            bytes += block.Bytes;
        return bytes;
    }

    void GiveBack()
    {
        std::vector<TBlock> blocks;
        {
            const std::lock_guard lock(FMutex);
            blocks.swap(FBlocks);
            FBlocks.reserve(kBlocks);
        }
        for (const TBlock &block : blocks)
            munmap(block.Block, block.Bytes);
    }

private:
    static constexpr size_t kBlocks = 2;

    struct TBlock
    {
        void *Block;
        size_t Bytes;
    };

    TKept() { FBlocks.reserve(kBlocks); }

    std::mutex FMutex;
    std::vector<TBlock> FBlocks;
};

void *Map(size_t bytes)
{
    if (void *kept = TKept::Instance().Take(bytes))
        return kept;
    void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        GiveBackKept(); // the memory they hold may be what is missing
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    return mapped;
}

// A block below kMappedFrom, on the heap. A realloc that fails is tried again once the kept blocks are
// given back, as the memory they hold may be what is missing.
void *ResizeOnHeap(void *block, size_t newBytes)
{
    void *resized = std::realloc(block, newBytes);
    if (!resized && KeptBytes() > 0) {
        GiveBackKept();
        // A realloc that failed left the block as it was, so it is tried again on the same block; GCC
        // warns of any use after a realloc, even one that failed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
        resized = std::realloc(block, newBytes);
#pragma GCC diagnostic pop
    }
    if (!resized)
        throw std::bad_alloc();
    return resized;
}

// A mapped block made `mappedBytes` long, in place or moved by the kernel, with no copy.
void *Remap(void *block, size_t oldBytes, size_t mappedBytes)
{
    PageHelpers::Forget(block);
    void *mapped = mremap(block, oldBytes, mappedBytes, MREMAP_MAYMOVE);
    if (mapped == MAP_FAILED && KeptBytes() > 0) {
        GiveBackKept();
        mapped = mremap(block, oldBytes, mappedBytes, MREMAP_MAYMOVE);
    }
    return mapped;
}

// A heap block of `oldBytes`, or none, moved into a mapped one of `mappedBytes`, its contents copied.
void *MoveToMapped(void *block, size_t oldBytes, size_t mappedBytes)
{
    void *mapped = Map(mappedBytes);
    if (mapped != MAP_FAILED && block) {
        std::memcpy(mapped, block, std::min(oldBytes, mappedBytes));
        std::free(block);
    }
    return mapped;
}

} // namespace

void *Resize(void *block, size_t oldBytes, size_t &newBytes)
{
    if (newBytes < kMappedFrom)
        return ResizeOnHeap(block, newBytes);
    const size_t mappedBytes = RoundToPages(newBytes);
    void *mapped =
        oldBytes >= kMappedFrom ? Remap(block, oldBytes, mappedBytes) : MoveToMapped(block, oldBytes, mappedBytes);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    newBytes = mappedBytes;
    return mapped;
}

void Free(void *block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes >= kMappedFrom) {
        PageHelpers::Forget(block);
        if (!TKept::Instance().Keep(block, bytes))
            munmap(block, bytes);
    } else {
        std::free(block);
    }
}

size_t KeptBytes() noexcept
{
    return TKept::Instance().Bytes();
}

void GiveBackKept() noexcept
{
    TKept::Instance().GiveBack();
}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    if (bytes < kMappedFrom)
        std::memcpy(target, source, bytes);
    else
        PageHelpers::Copy(target, source, bytes);
}

} // namespace PodMemory
