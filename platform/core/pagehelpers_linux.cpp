// SPDX-License-Identifier: MIT
#include <core/pagehelpers.h>

#include <core/processors.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace PageHelpers {

namespace {

// The helpers map pages in by regions of this size, the memory that one page table maps: each piece
// lies within one region, and no two helpers work in one region at once. Two threads faulting pages in
// under one page table take turns at its lock and spin meanwhile.
constexpr size_t kRegion = size_t(2) << 20;
// What a helper maps in with one call.
constexpr size_t kPopulateStep = size_t(256) << 10;
// How far the pages are mapped in ahead of where their owner has come: enough to keep ahead of it,
// little enough that a fill stopped early has not taken much memory for nothing.
constexpr size_t kAhead = size_t(4) << 20;
// How far the owner maps its pages in ahead of its writing where there are no helpers: as far as it
// writes between two calls of Pace.
constexpr size_t kAheadAlone = size_t(512) << 10;
// At most this many helpers, and half the processors that the process may use: the UI thread and the
// system keep the rest. Fewer than two are none: one alone maps pages in more slowly than the UI thread
// writes lines (4 KiB pages cost about a microsecond each), so the UI thread soon catches up with it and
// they then fault pages in side by side, which held up the event loop for 4 to 5 ms on two processors,
// against 1.2 ms with none.
constexpr unsigned kMinThreads = 2;
constexpr unsigned kMaxThreads = 4;
constexpr size_t kStackBytes = size_t(256) << 10;

size_t PageBytes()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

uintptr_t RegionOf(const char *at)
{
    return reinterpret_cast<uintptr_t>(at) / kRegion;
}

// Maps in the pages of [at, at + bytes) a few at a time, since the address space's lock is held meanwhile,
// which holds up the owner's own mapping and unmapping. Returns false where the kernel cannot do it.
bool Populate(char *at, size_t bytes)
{
    for (size_t done = 0; done < bytes; done += kPopulateStep)
        if (madvise(at + done, std::min(kPopulateStep, bytes - done), MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
            return false;
    return true;
}

// Whether every page of [at, at + bytes) is mapped in already, as in memory kept from an earlier fill.
bool Resident(char *at, size_t bytes)
{
    const size_t page = PageBytes();
    unsigned char pages[kRegion / 4096];
    const size_t offset = reinterpret_cast<uintptr_t>(at) % page; // from the start of its page
    const size_t length = offset + bytes;
    if (mincore(at - offset, length, pages) != 0)
        return false;
    const size_t count = (length + page - 1) / page;
    return std::all_of(pages, pages + count, [](unsigned char p) { return p & 1; });
}

// The helper threads and their work: parts of blocks to map in, served in the order asked, and pieces
// of copies. A helper is woken only when there is work that no awake one takes: one at a time, each
// waking the next when more is left.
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
                               FInstance->FBusyRegions.clear();
                               FInstance->FIdle = 0;
                               FInstance->FMutex.unlock();
                           });
            return made;
        }();
        return *helpers;
    }

    unsigned Count() const { return unsigned(FThreads.size()); }

    void Prefault(char *first, size_t firstBytes, char *second, size_t secondBytes)
    {
        if (!FPopulateWorks)
            return;
        const std::lock_guard lock(FMutex);
        FParts.remove_if([](const TPart &p) { return p.Next >= p.Bytes && p.Busy == 0 && !p.Held; });
        const unsigned long long job = ++FJobs;
        // With no helpers the owner maps its pages in itself, a little ahead of its writing (see Pace).
        for (const auto &[begin, bytes] : {std::pair{first, firstBytes}, std::pair{second, secondBytes}})
            if (begin)
                FParts.push_back({job, begin, bytes, FThreads.empty() ? 0 : std::min(bytes, kAhead)});
        if (!FThreads.empty())
            WakeOne();
    }

    void Pace(const char *begin, size_t bytes)
    {
        // The owner does not wait for a helper that holds the lock, as one the system has stopped running
        // meanwhile may for milliseconds: the next call says how far the owner has come then.
        if (FThreads.empty()) {
            PaceAlone(begin, bytes);
            return;
        }
        const std::unique_lock lock(FMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        bool more = false;
        for (TPart &part : FParts) {
            if (part.Begin != begin)
                continue;
            const size_t limit = std::min(part.Bytes, bytes + kAhead);
            // Only a limit that now reaches past the next region's start gives a helper work.
            more = more || (limit > part.Limit && part.Next < limit && part.Next >= part.Limit);
            part.Limit = std::max(part.Limit, limit);
        }
        if (more)
            WakeOne();
    }

    // Waits until no helper works on the block at `begin`, and drops what was still to be done there.
    void Forget(const char *begin)
    {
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
        if (FThreads.empty()) {
            std::memcpy(target, source, bytes);
            return;
        }
        const size_t pieces = 2 * (FThreads.size() + 1);
        const size_t piece = (bytes / pieces + 4095) / 4096 * 4096;
        std::unique_lock lock(FMutex);
        for (size_t at = 0; at < bytes; at += piece)
            FCopies.push_back({target + at, source + at, std::min(piece, bytes - at)});
        FCopiesLeft += FCopies.size();
        WakeOne();
        // This thread copies pieces too, until none is left to start: a helper that the system doesn't
        // run soon then holds up no more than the piece it took.
        while (!FCopies.empty())
            CopyOne(lock);
        FDone.wait(lock, [this] { return FCopiesLeft == 0; });
    }

private:
    // With no helpers: the owner maps in the next pages itself, by one call a piece, before it writes
    // into them. One call maps a piece in for less than a page fault a page costs, and a piece takes a
    // tenth of a millisecond or so, which the event loop does not notice.
    void PaceAlone(const char *begin, size_t bytes)
    {
        if (!FPopulateWorks)
            return;
        const std::lock_guard lock(FMutex);
        for (TPart &part : FParts) {
            if (part.Begin != begin || part.Next >= part.Bytes)
                continue;
            // The kernel maps in whole pages from a page's start: the owner's offset is any count of
            // bytes, and the page that it lies in may be part written already, which mapping in leaves as
            // it is.
            const size_t from = std::max(part.Next, bytes) / PageBytes() * PageBytes();
            const size_t to = std::min(part.Bytes, bytes + kAheadAlone);
            part.Next = std::max(part.Next, to);
            if (from < to && !Resident(part.Begin + from, to - from) && !Populate(part.Begin + from, to - from))
                FPopulateWorks = false;
        }
    }

    struct TPart
    {
        unsigned long long Job;
        char *Begin;
        size_t Bytes;
        size_t Limit; // how far the pages may be mapped in now
        size_t Next = 0; // where the next piece starts
        int Busy = 0; // pieces being mapped in now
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
        const unsigned half = std::min(UsableProcessors() / 2, kMaxThreads);
        const unsigned wanted = half < kMinThreads ? 0 : half;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackBytes);
        for (unsigned i = 0; i < wanted; ++i) {
            pthread_t thread;
            if (pthread_create(&thread, &attributes, &THelpers::Run, this) != 0)
                break; // fewer helpers, or none: the work is done where it is asked for
            FThreads.push_back(thread);
        }
        pthread_attr_destroy(&attributes);
        if (FThreads.size() < kMinThreads)
            EndThreads(); // the system refused the second: one alone is worse than none
    }

    static void *Run(void *self)
    {
        static_cast<THelpers *>(self)->Serve();
        return nullptr;
    }

    // Ends the helpers, which have had no work yet, and waits for them.
    void EndThreads()
    {
        {
            const std::lock_guard lock(FMutex);
            FEnding = true;
        }
        FWork.notify_all();
        for (const pthread_t thread : FThreads)
            pthread_join(thread, nullptr);
        FThreads.clear();
        FEnding = false;
    }

    // Wakes a sleeping helper, if there is one; called with the lock held.
    void WakeOne()
    {
        if (FIdle > 0)
            FWork.notify_one();
    }

    bool RegionBusy(const char *at) const
    {
        return std::find(FBusyRegions.begin(), FBusyRegions.end(), RegionOf(at)) != FBusyRegions.end();
    }

    // The part whose job came first, and within it the one least far along, of those not yet at their
    // limit and whose next region no helper works in. That paces them with the work that needs them:
    // memory is then taken about as fast as that work goes on, and a stopped fill has not taken much
    // for nothing.
    TPart *NextPart()
    {
        TPart *best = nullptr;
        for (TPart &part : FParts) {
            if (part.Next >= part.Limit || RegionBusy(part.Begin + part.Next))
                continue;
            if (!best || part.Job < best->Job
                || (part.Job == best->Job
                    && double(part.Next) / double(part.Bytes) < double(best->Next) / double(best->Bytes)))
                best = &part;
        }
        return best;
    }

    // Copies the last piece waiting, with the lock released meanwhile.
    void CopyOne(std::unique_lock<std::mutex> &lock)
    {
        const TCopy copy = FCopies.back();
        FCopies.pop_back();
        if (!FCopies.empty())
            WakeOne();
        lock.unlock();
        std::memcpy(copy.Target, copy.Source, copy.Bytes);
        lock.lock();
        if (--FCopiesLeft == 0)
            FDone.notify_all();
    }

    // Maps in the rest of the next region of `part`, with the lock released meanwhile.
    void MapOne(std::unique_lock<std::mutex> &lock, TPart &part)
    {
        char *const at = part.Begin + part.Next;
        const size_t bytes =
            std::min((RegionOf(at) + 1) * kRegion - reinterpret_cast<uintptr_t>(at), part.Bytes - part.Next);
        // A piece may reach past a limit; limits only pace the work.
        part.Next += bytes;
        ++part.Busy;
        FBusyRegions.push_back(RegionOf(at));
        if (NextPart())
            WakeOne();
        lock.unlock();
        const bool works = Resident(at, bytes) || Populate(at, bytes);
        if (const auto hold = WhileWorkingForTests.load(std::memory_order_relaxed))
            hold(part.Begin);
        lock.lock();
        if (!works)
            FPopulateWorks = false; // a kernel without it: nothing to gain here
        FBusyRegions.erase(std::find(FBusyRegions.begin(), FBusyRegions.end(), RegionOf(at)));
        if (--part.Busy == 0 && part.Held)
            FDone.notify_all();
    }

    void Serve()
    {
        std::unique_lock lock(FMutex);
        while (!FEnding) {
            if (!FCopies.empty()) {
                CopyOne(lock);
            } else if (TPart *part = NextPart()) {
                MapOne(lock, *part);
            } else {
                ++FIdle;
                FWork.wait(lock);
                --FIdle;
            }
        }
    }

    static inline THelpers *FInstance = nullptr;
    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::vector<pthread_t> FThreads;
    std::list<TPart> FParts;
    std::vector<uintptr_t> FBusyRegions;
    std::vector<TCopy> FCopies;
    size_t FCopiesLeft = 0;
    unsigned long long FJobs = 0;
    unsigned FIdle = 0; // helpers waiting for work
    bool FPopulateWorks = true;
    bool FEnding = false; // the helpers are to end
};

} // namespace

void Prefault(void *first, size_t firstBytes, void *second, size_t secondBytes) noexcept
{
    if (first || second)
        THelpers::Instance().Prefault(static_cast<char *>(first), firstBytes, static_cast<char *>(second), secondBytes);
}

void Pace(const void *block, size_t bytes) noexcept
{
    THelpers::Instance().Pace(static_cast<const char *>(block), bytes);
}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    THelpers::Instance().Copy(static_cast<char *>(target), static_cast<const char *>(source), bytes);
}

void Forget(const void *block) noexcept
{
    THelpers::Instance().Forget(static_cast<const char *>(block));
}

unsigned Count() noexcept
{
    return THelpers::Instance().Count();
}

} // namespace PageHelpers
