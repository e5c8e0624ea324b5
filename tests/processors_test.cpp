// SPDX-License-Identifier: MIT
#include <core/pagehelpers.h>
#include <core/processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

namespace {
// How many more threads this process may start before the system refuses the next; -1 for no limit.
std::atomic<int> threadsLeft = -1;
// The threads started and not yet joined: a helper that the count leaves out but that goes on running
// is still here.
std::atomic<int> threadsKept = 0;
} // namespace

// Stands in for the C library's, so that a test can have the system refuse a thread as a limit on the
// user's processes does, once the room counted earlier has been taken.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    for (int left = threadsLeft.load(); left >= 0;)
        if (left == 0)
            return EAGAIN;
        else if (threadsLeft.compare_exchange_weak(left, left - 1))
            break;
    const int started = create(thread, attributes, start, argument);
    if (started == 0)
        ++threadsKept;
    return started;
}

extern "C" int pthread_join(pthread_t thread, void **result)
{
    using Join = int (*)(pthread_t, void **);
    static const auto join = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_join"));
    const int joined = join(thread, result);
    if (joined == 0)
        --threadsKept;
    return joined;
}

namespace {

struct CpuMaxCase
{
    const char *text;
    unsigned processors;
};

class CpuMax : public testing::TestWithParam<CpuMaxCase>
{
};

TEST_P(CpuMax, AllowsTheQuotaRoundedUp)
{
    EXPECT_EQ(ProcessorsOfCpuMax(GetParam().text), GetParam().processors) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, CpuMax,
                         testing::Values(CpuMaxCase{"max 100000", 0}, CpuMaxCase{"max 100000\n", 0},
                                         CpuMaxCase{"100000 100000\n", 1}, CpuMaxCase{"150000 100000", 2},
                                         CpuMaxCase{"50000 100000", 1}, CpuMaxCase{"400000 100000", 4},
                                         CpuMaxCase{"1000 100000", 1}, CpuMaxCase{"", 0}, CpuMaxCase{"100000", 0},
                                         CpuMaxCase{"0 100000", 0}, CpuMaxCase{"100000 0", 0},
                                         CpuMaxCase{"100000 100000 7", 0}));

// The helpers are counted once, when first needed, so each count is taken in a fresh process of its own
// whose affinity allows `processors` of them, where the system starts no more than `startable` threads.
// It exits with the helpers' count where that is the number of threads that went on running, else with
// 50 more than the threads that did (a helper left running that the count does not tell).
[[noreturn]] void ExitWithHelperCount(int processors, int startable = -1)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < processors; ++cpu)
        CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0 || UsableProcessors() != unsigned(processors))
        std::exit(100);
    threadsLeft = startable;
    const int count = int(PageHelpers::Count());
    std::exit(count == threadsKept ? count : 50 + threadsKept);
}

TEST(PageHelpers, NoneUnlessTwoHalveTheProcessors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithHelperCount(1), testing::ExitedWithCode(0), "");
    for (const auto &[processors, helpers] : {std::pair{2, 0}, std::pair{3, 0}, std::pair{4, 2}, std::pair{5, 2}}) {
        if (UsableProcessors() < unsigned(processors))
            GTEST_SKIP() << "this machine lets the test use only " << UsableProcessors() << " processors";
        EXPECT_EXIT(ExitWithHelperCount(processors), testing::ExitedWithCode(helpers), "") << processors;
    }
}

// Where the system refuses a helper thread, those that started are kept, unless fewer than two did.
TEST(PageHelpers, NoneWhereTheSystemStartsOnlyOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        int processors, startable, helpers;
    };
    for (const auto &[processors, startable, helpers] :
         {Case{4, 0, 0}, Case{4, 1, 0}, Case{4, 2, 2}, Case{8, 1, 0}, Case{8, 3, 3}}) {
        if (UsableProcessors() < unsigned(processors))
            GTEST_SKIP() << "this machine lets the test use only " << UsableProcessors() << " processors";
        EXPECT_EXIT(ExitWithHelperCount(processors, startable), testing::ExitedWithCode(helpers), "")
            << processors << " processors, " << startable << " threads startable";
    }
}

} // namespace
