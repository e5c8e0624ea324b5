// SPDX-License-Identifier: MIT
#include <core/podbuffer.h>

#include <cstdlib>

#if defined(__linux__)
#include <cerrno>
#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace PodMemory {

#if defined(__linux__)

namespace {

// The heap would copy a large block each time it grows, and would keep freed large blocks for itself,
// so large blocks are mapped pages of their own.

size_t RoundToPages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A few threads that map in pages ahead of their use and copy pieces of large copies. A page fault
// costs microseconds on a virtual machine, mostly in the kernel, and a million lines touch thousands
// of fresh pages; on other threads those faults leave the UI thread's time alone.
class THelpers
{
public:
    static THelpers &Instance()
    {
        // Never destroyed: a block may still be given back while the program ends.
        static THelpers *const helpers = [] {
            auto *made = new THelpers;
            FInstance = made;
            // A child process has none of the threads: the lock is held across the fork so that no
            // helper holds it then, and the child does all the work itself.
            pthread_atfork([] { FInstance->FMutex.lock(); }, [] { FInstance->FMutex.unlock(); },
                           [] {
                               FInstance->FThreads.clear();
                               FInstance->FParts.clear();
                               FInstance->FMutex.unlock();
                           });
            return made;
        }();
        return *helpers;
    }

    void Prefault(TNeeded needed, char *first, size_t firstBytes, char *second, size_t secondBytes)
    {
        if (FThreads.empty() || !FPopulateWorks)
            return;
        const std::lock_guard lock(FMutex);
        FParts.remove_if([](const TPart &p) { return p.Next >= p.Bytes && p.Busy == 0 && !p.Held; });
        // Jobs are served in the order of this number: those needed later after all those needed soon.
        const unsigned long long job = ++FJobs + (needed == TNeeded::Later ? 1ull << 40 : 0);
        for (const auto &[begin, bytes] : {std::pair{first, firstBytes}, std::pair{second, secondBytes}})
            if (begin && bytes >= kMappedFrom)
                FParts.push_back({job, needed, begin, bytes, needed == TNeeded::Soon ? std::min(bytes, kAhead) : 0});
        FWork.notify_all();
    }

    void PrefaultUpTo(const char *begin, size_t bytes)
    {
        if (FThreads.empty())
            return;
        const std::lock_guard lock(FMutex);
        for (TPart &part : FParts)
            if (part.Begin == begin && part.Needed == TNeeded::Soon)
                part.Limit = std::min(part.Bytes, bytes + kAhead);
        // Pages needed later keep pace with the least far along of those needed soon.
        double pace = 1;
        for (const TPart &part : FParts)
            if (part.Needed == TNeeded::Soon && !part.Held)
                pace = std::min(pace, double(part.Limit) / double(part.Bytes));
        for (TPart &part : FParts)
            if (part.Needed == TNeeded::Later)
                part.Limit = std::max(part.Limit, size_t(double(part.Bytes) * pace));
        FWork.notify_all();
    }

    // Waits until no helper works on the block at `begin`, and drops what was still to be done there.
    void Forget(const char *begin)
    {
        if (FThreads.empty())
            return;
        std::unique_lock lock(FMutex);
        for (auto part = FParts.begin(); part != FParts.end();) {
            if (part->Begin != begin) {
                ++part;
                continue;
            }
            part->Next = part->Limit = part->Bytes;
            part->Held = true;
            FDone.wait(lock, [&part] { return part->Busy == 0; });
            part = FParts.erase(part);
        }
    }

    void Copy(char *target, const char *source, size_t bytes)
    {
        if (FThreads.empty() || bytes < kMappedFrom) {
            std::memcpy(target, source, bytes);
            return;
        }
        const size_t pieces = 2 * (FThreads.size() + 1);
        const size_t piece = (bytes / pieces + 4095) / 4096 * 4096;
        std::unique_lock lock(FMutex);
        for (size_t at = 0; at < bytes; at += piece)
            FCopies.push_back({target + at, source + at, std::min(piece, bytes - at)});
        FCopiesLeft += FCopies.size();
        FWork.notify_all();
        // This thread copies pieces too, until none is left to start: a helper that the system doesn't
        // run soon then holds up no more than the piece it took.
        while (!FCopies.empty())
            CopyOne(lock);
        FDone.wait(lock, [this] { return FCopiesLeft == 0; });
    }

private:
    static constexpr size_t kChunk = size_t(256) << 10;
    // How far the pages needed soon are mapped in ahead of where their owner has come: enough to keep
    // ahead of it, little enough that a fill stopped early has not taken much memory for nothing.
    static constexpr size_t kAhead = size_t(4) << 20;
    static constexpr unsigned kMaxThreads = 4;

    struct TPart
    {
        unsigned long long Job;
        TNeeded Needed;
        char *Begin;
        size_t Bytes;
        size_t Limit; // how far the pages may be mapped in now
        size_t Next = 0; // where the next chunk starts
        int Busy = 0; // chunks being mapped in now
        bool Held = false; // Forget waits for it
    };
    struct TCopy
    {
        char *Target;
        const char *Source;
        size_t Bytes;
    };

    THelpers()
    {
        const unsigned wanted = std::clamp(unsigned(sysconf(_SC_NPROCESSORS_ONLN)) / 2, 1u, kMaxThreads);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, size_t(256) << 10);
        for (unsigned i = 0; i < wanted; ++i) {
            pthread_t thread;
            if (pthread_create(&thread, &attributes, &THelpers::Run, this) != 0)
                break; // fewer helpers, or none: the work is done where it is asked for
            FThreads.push_back(thread);
        }
        pthread_attr_destroy(&attributes);
    }

    static void *Run(void *self)
    {
        static_cast<THelpers *>(self)->Serve();
        return nullptr;
    }

    // The part whose job came first, and within it the one least far along, of those not yet at their
    // limit, which paces them with the work that needs them; memory is then taken about as fast as
    // that work goes on, and a stopped fill has not taken much for nothing.
    TPart *NextPart()
    {
        TPart *best = nullptr;
        for (TPart &part : FParts) {
            if (part.Next >= part.Limit)
                continue;
            if (!best || part.Job < best->Job
                || (part.Job == best->Job && double(part.Next) / double(part.Bytes)
                                                 < double(best->Next) / double(best->Bytes)))
                best = &part;
        }
        return best;
    }

    // Copies the last piece waiting, with the lock released meanwhile.
    void CopyOne(std::unique_lock<std::mutex> &lock)
    {
        const TCopy copy = FCopies.back();
        FCopies.pop_back();
        lock.unlock();
        std::memcpy(copy.Target, copy.Source, copy.Bytes);
        lock.lock();
        if (--FCopiesLeft == 0)
            FDone.notify_all();
    }

    void Serve()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            if (!FCopies.empty()) {
                CopyOne(lock);
                continue;
            }
            if (TPart *part = NextPart()) {
                const size_t at = part->Next, bytes = std::min(kChunk, part->Bytes - at);
                // A chunk may reach past a limit; limits only pace the work.
                part->Next += bytes;
                ++part->Busy;
                lock.unlock();
                const bool works = madvise(part->Begin + at, bytes, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
                lock.lock();
                if (!works)
                    FPopulateWorks = false; // a kernel without it: nothing to gain here
                if (--part->Busy == 0)
                    FDone.notify_all();
                continue;
            }
            FWork.wait(lock);
        }
    }

    static inline THelpers *FInstance = nullptr;
    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::vector<pthread_t> FThreads;
    std::list<TPart> FParts;
    std::vector<TCopy> FCopies;
    size_t FCopiesLeft = 0;
    unsigned long long FJobs = 0;
    bool FPopulateWorks = true;
};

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
    if (oldBytes >= kMappedFrom)
        THelpers::Instance().Forget(static_cast<char *>(block));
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
    if (bytes >= kMappedFrom) {
        THelpers::Instance().Forget(static_cast<char *>(block));
        munmap(block, bytes);
    } else {
        std::free(block);
    }
}

void Prefault(TNeeded needed, void *first, size_t firstBytes, void *second, size_t secondBytes) noexcept
{
    if ((first && firstBytes >= kMappedFrom) || (second && secondBytes >= kMappedFrom))
        THelpers::Instance().Prefault(needed, static_cast<char *>(first), firstBytes, static_cast<char *>(second),
                                      secondBytes);
}

void PrefaultUpTo(const void *block, size_t bytes) noexcept
{
    THelpers::Instance().PrefaultUpTo(static_cast<const char *>(block), bytes);
}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    if (bytes < kMappedFrom)
        std::memcpy(target, source, bytes);
    else
        THelpers::Instance().Copy(static_cast<char *>(target), static_cast<const char *>(source), bytes);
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

void Prefault(TNeeded, void *, size_t, void *, size_t) noexcept {}

void PrefaultUpTo(const void *, size_t) noexcept {}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    std::memcpy(target, source, bytes);
}

#endif

} // namespace PodMemory
