// SPDX-License-Identifier: MIT
// A block given back while a page helper is working on its pages: Forget, which giving it back calls,
// must wait until the helper has let go of it. Otherwise the helper goes on with the record of a part
// that is gone (the sanitizer build reports that at once) and with pages that are unmapped.
// Where there are no helpers, the owner maps its pages in itself, a little ahead of its writing and no
// further, since a fill stopped early must not have taken the whole block's memory.

#include <core/pagehelpers.h>
#include <core/podbuffer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <semaphore>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The first helper to work on the held block waits inside its work until it is let go; others pass.
std::atomic<const void *> held = nullptr;
std::atomic<bool> holding = false;
std::binary_semaphore inside{0};
std::binary_semaphore letGo{0};

void HoldTheFirst(const void *block)
{
    bool first = false;
    if (block != held.load() || !holding.compare_exchange_strong(first, true))
        return;
    inside.release();
    letGo.acquire();
}

TEST(PageHelpers, ForgetWaitsForAHelperThatIsWorkingOnThePart)
{
    size_t bytes = size_t(16) << 20;
    void *block = PodMemory::Resize(nullptr, 0, bytes);
    ASSERT_GE(bytes, PodMemory::kMappedFrom);
    held = block;
    PageHelpers::WhileWorkingForTests = &HoldTheFirst;
    PageHelpers::Prefault(block, bytes);
    if (!inside.try_acquire_for(10s)) {
        PageHelpers::WhileWorkingForTests = nullptr;
        PodMemory::Free(block, bytes);
        GTEST_SKIP() << "no page helper works here";
    }
    std::atomic<bool> givenBack = false;
    std::thread giving([&] {
        PodMemory::Free(block, bytes);
        givenBack = true;
    });
    std::this_thread::sleep_for(300ms);
    const bool tooEarly = givenBack;
    EXPECT_FALSE(tooEarly) << "the block was given back while a helper was working on it";
    if (tooEarly) {
        // The helper then goes on as it would in the program, while nothing else runs, so that the
        // sanitizer build can report what it does.
        giving.join();
        letGo.release();
        std::this_thread::sleep_for(500ms);
    } else {
        letGo.release();
        giving.join();
    }
    PageHelpers::WhileWorkingForTests = nullptr;
    EXPECT_TRUE(givenBack);
}

// A part that a helper has taken to its end stays while the helper maps it in: asking for more work
// then, which drops the parts that are done, must keep it. Otherwise the helper counts its piece done in
// the record of a part that is gone, which the sanitizer build reports.
TEST(PageHelpers, PrefaultKeepsAPartThatAHelperIsStillMappingIn)
{
    // One region of the helpers' own, whole, so that the first piece a helper takes is all of the part.
    constexpr size_t kRegion = size_t(2) << 20;
    char *const mapped =
        static_cast<char *>(mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mapped, MAP_FAILED);
    char *const block = mapped + (kRegion - reinterpret_cast<uintptr_t>(mapped) % kRegion) % kRegion;
    const size_t otherBytes = size_t(1) << 20;
    char *const other =
        static_cast<char *>(mmap(nullptr, otherBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(other, MAP_FAILED);
    holding = false;
    held = block;
    PageHelpers::WhileWorkingForTests = &HoldTheFirst;
    PageHelpers::Prefault(block, kRegion);
    const bool helped = inside.try_acquire_for(10s);
    if (helped)
        PageHelpers::Prefault(other, otherBytes); // while the helper is still inside its work on `block`
    letGo.release();
    PageHelpers::Forget(block);
    // Where the part was dropped, Forget finds none to wait for: the helper is given the time to go on
    // with its record, which the sanitizer build then reports, before the process ends.
    std::this_thread::sleep_for(500ms);
    PageHelpers::Forget(other);
    PageHelpers::WhileWorkingForTests = nullptr;
    munmap(other, otherBytes);
    munmap(mapped, 2 * kRegion);
    if (!helped)
        GTEST_SKIP() << "no page helper works here";
}

// How many of the pages of [from, to) in `block` are mapped in.
size_t ResidentPages(const void *block, size_t from, size_t to)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((to - from) / page);
    if (mincore(static_cast<char *>(const_cast<void *>(block)) + from, to - from, pages.data()) != 0)
        return size_t(-1);
    size_t resident = 0;
    for (unsigned char p : pages)
        resident += p & 1;
    return resident;
}

// In a fresh process allowed one processor, so that there are no helpers: the exit code tells what
// was wrong, 0 nothing.
[[noreturn]] void ExitAfterPacingAlone()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0 || PageHelpers::Count() != 0)
        std::exit(100);
    constexpr size_t kMiB = size_t(1) << 20;
    size_t bytes = 16 * kMiB;
    void *block = PodMemory::Resize(nullptr, 0, bytes);
    if (bytes < PodMemory::kMappedFrom)
        std::exit(101);
    PageHelpers::Prefault(block, bytes);
    if (ResidentPages(block, 0, bytes) != 0)
        std::exit(1); // nothing is mapped in before the owner says where it is
    // The owner's offsets are counts of bytes, mostly not on a page's start; a call that the kernel
    // refuses would leave the rest of the process without mapping ahead.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t offsets[] = {0, 4 * kMiB, 6 * kMiB + 1002, 9 * kMiB + 3 * page + 2046, 12 * kMiB + 2};
    int step = 2;
    for (const size_t offset : offsets) {
        const size_t first = offset / page * page;
        PageHelpers::Pace(block, offset);
        if (ResidentPages(block, first, first + (256 << 10)) != (256 << 10) / page)
            std::exit(step); // the pages just ahead are mapped in
        if (ResidentPages(block, first + 2 * kMiB, bytes) != 0)
            std::exit(step + 1); // and no more than a little ahead
        step += 2;
    }
    PodMemory::Free(block, bytes);
    std::exit(0);
}

TEST(PageHelpers, WithoutHelpersTheOwnerMapsItsPagesInALittleAhead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitAfterPacingAlone(), testing::ExitedWithCode(0), "");
}

} // namespace
