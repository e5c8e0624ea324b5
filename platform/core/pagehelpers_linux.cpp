// SPDX-License-Identifier: MIT
#include <core/pagehelpers.h>

#include <core/processors.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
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

// What each helper maps in at a time.
constexpr size_t kChunk = size_t(256) << 10;
// How far the pages needed soon are mapped in ahead of where their owner has come: enough to keep
// ahead of it, little enough that a fill stopped early has not taken much memory for nothing.
constexpr size_t kAhead = size_t(4) << 20;
// At most this many helpers, and half the processors that the process may use: the UI thread and the
// system keep the rest. None on one processor, where they would only take turns with the UI thread.
constexpr unsigned kMaxThreads = 4;
constexpr size_t kStackBytes = size_t(256) << 10;
// Jobs are served in the order of their numbers: those needed later after all those needed soon.
constexpr unsigned long long kLaterJobs = 1ull << 40;

// The helper threads and their work: parts of blocks to map in, served in job order, and pieces of copies.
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

    unsigned Count() const { return unsigned(FThreads.size()); }

    void Prefault(TNeeded needed, char *first, size_t firstBytes, char *second, size_t secondBytes)
    {
        if (FThreads.empty() || !FPopulateWorks)
            return;
        const std::lock_guard lock(FMutex);
        FParts.remove_if([](const TPart &p) { return p.Next >= p.Bytes && p.Busy == 0 && !p.Held; });
        const unsigned long long job = ++FJobs + (needed == TNeeded::Later ? kLaterJobs : 0);
        for (const auto &[begin, bytes] : {std::pair{first, firstBytes}, std::pair{second, secondBytes}})
            if (begin)
                FParts.push_back({job, needed, begin, bytes, needed == TNeeded::Soon ? std::min(bytes, kAhead) : 0});
        FWork.notify_all();
    }

    void Pace(const char *begin, size_t bytes)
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
        FWork.notify_all();
        // This thread copies pieces too, until none is left to start: a helper that the system doesn't
        // run soon then holds up no more than the piece it took.
        while (!FCopies.empty())
            CopyOne(lock);
        FDone.wait(lock, [this] { return FCopiesLeft == 0; });
    }

private:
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
        const unsigned usable = UsableProcessors();
        const unsigned wanted = usable < 2 ? 0 : std::clamp(usable / 2, 1u, kMaxThreads);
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

void Prefault(TNeeded needed, void *first, size_t firstBytes, void *second, size_t secondBytes) noexcept
{
    if (first || second)
        THelpers::Instance().Prefault(needed, static_cast<char *>(first), firstBytes, static_cast<char *>(second),
                                      secondBytes);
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
