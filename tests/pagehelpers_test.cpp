// SPDX-License-Identifier: MIT
// A block given back while a page helper is working on its pages: Forget, which giving it back calls,
// must wait until the helper has let go of it. Otherwise the helper goes on with the record of a part
// that is gone (the sanitizer build reports that at once) and with pages that are unmapped.

#include <core/pagehelpers.h>
#include <core/podbuffer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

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

} // namespace
