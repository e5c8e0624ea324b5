// SPDX-License-Identifier: MIT
#include <core/pagehelpers.h>
#include <core/processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sched.h>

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
// whose affinity allows `processors` of them.
[[noreturn]] void ExitWithHelperCount(int processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < processors; ++cpu)
        CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0 || UsableProcessors() != unsigned(processors))
        std::exit(100);
    std::exit(int(PageHelpers::Count()));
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

} // namespace
