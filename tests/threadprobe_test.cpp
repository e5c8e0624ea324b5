// SPDX-License-Identifier: MIT
// The count of threads that may start: up to the most asked for, and none of its own left afterwards, so
// that the threads started next find the room it counted.

#include <toolkit/threadprobe.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

TEST(ThreadProbe, CountsTheThreadsOfTheProcess)
{
    // A child made by fork has the one thread that forked.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(CountedThreads()), testing::ExitedWithCode(1), "");
    const int before = CountedThreads();
    std::counting_semaphore<> go{0};
    std::vector<std::thread> threads;
    threads.reserve(3);
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&go] { go.acquire(); });
    EXPECT_EQ(CountedThreads(), before + 3);
    go.release(3);
    for (std::thread &thread : threads)
        thread.join();
}

TEST(ThreadProbe, CountsUpToTheMostAskedForAndLeavesNoThreadBehind)
{
    const int before = CountedThreads();
    // A joined thread that the system still counts is rare, so the probe is asked again and again: each
    // time, none of its threads may be left.
    for (int round = 0; round < 200; ++round)
        for (const int most : {0, 1, 7}) {
            ASSERT_EQ(StartableThreads(most), most);
            ASSERT_EQ(CountedThreads(), before) << "after counting up to " << most << ", round " << round;
        }
}

} // namespace
