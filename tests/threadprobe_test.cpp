// SPDX-License-Identifier: MIT
// The count of threads that may start: up to the most asked for, and none of its own left afterwards, so
// that the threads started next find the room it counted.

#include <toolkit/threadprobe.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace {

long Threads()
{
    using std::filesystem::directory_iterator;
    return std::distance(directory_iterator("/proc/self/task"), directory_iterator());
}

TEST(ThreadProbe, CountsUpToTheMostAskedForAndLeavesNoThreadBehind)
{
    const long before = Threads();
    for (const int most : {0, 1, 7}) {
        EXPECT_EQ(StartableThreads(most), most);
        EXPECT_EQ(Threads(), before) << "after counting up to " << most;
    }
}

} // namespace
