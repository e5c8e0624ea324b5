// SPDX-License-Identifier: MIT
#include "addressspace.h"
#include "expectedlines.h"
#include "fakes.h"
#include "linelimits.h"
#include "qtprinting.h"
#include <core/errors.h>
#include <core/podbuffer.h>
#include <core/tstringlist.h>
#include <fill/generation.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const auto kAlways = [] { return true; };

struct SizeCase
{
    const char *name;
    int n;
    QString lastLine;
};

class GenerationSize : public testing::TestWithParam<SizeCase>
{
};

TEST_P(GenerationSize, MakesLinesZeroToNAndPumpsAfterEveryLine)
{
    const SizeCase &c = GetParam();
    TStringList lines;
    FakePump pump;
    int callsNotAfterALine = 0; // each pump comes right after a line: at call k the list holds k lines
    pump.OnCall = [&](int call) {
        if (lines.Count() != call)
            ++callsNotAfterALine;
    };

    EXPECT_TRUE(GenerateLines(lines, c.n, pump, kAlways));

    ASSERT_EQ(lines.Count(), c.n + 1);
    EXPECT_EQ(lines.Strings(0), QStringLiteral("    000000"));
    EXPECT_EQ(lines.Strings(c.n), c.lastLine);
    int wrong = 0;
    for (int i = 0; i <= c.n; ++i)
        if (lines.Strings(i) != ExpectedLine(i) && ++wrong <= 3)
            ADD_FAILURE() << "line " << i << " is '" << lines.Strings(i).toStdString() << "'";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pump.Calls, c.n + 1);
    EXPECT_EQ(callsNotAfterALine, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GenerationSize,
                         testing::Values(SizeCase{"Minimum", 10'000, QStringLiteral("    010000")},
                                         SizeCase{"Initial", 50'000, QStringLiteral("    050000")},
                                         SizeCase{"Maximum", 1'000'000, QStringLiteral("    1000000")}),
                         [](const testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

TEST(Generation, TheLongestLineHasSevenDigits)
{
    TStringList lines;
    FakePump pump;
    GenerateLines(lines, 1'000'000, pump, kAlways);
    EXPECT_EQ(lines.Strings(999'999).size(), 10);
    EXPECT_EQ(lines.Strings(1'000'000).size(), 11);
}

TEST(Generation, StartsFromAnEmptyListEveryTime)
{
    TStringList lines;
    FakePump pump;
    int n = 50'000;
    GenerateLines(lines, n, pump, kAlways);
    GenerateLines(lines, n, pump, kAlways);
    EXPECT_EQ(lines.Count(), 50'001);

    n = 10'000;
    GenerateLines(lines, n, pump, kAlways);
    ASSERT_EQ(lines.Count(), 10'001);
    EXPECT_EQ(lines.Strings(10'000), QStringLiteral("    010000"));
}

TEST(Generation, NegativeNAppendsNothingAndDoesNotPump)
{
    TStringList lines;
    FakePump pump;
    GenerateLines(lines, 5, pump, kAlways); // lines left over from a fill before
    pump.Calls = 0;

    EXPECT_TRUE(GenerateLines(lines, -1, pump, kAlways));

    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(pump.Calls, 0);
}

TEST(Generation, ZeroMakesTheOneLine)
{
    TStringList lines;
    FakePump pump;
    GenerateLines(lines, 0, pump, kAlways);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Strings(0), QStringLiteral("    000000"));
    EXPECT_EQ(pump.Calls, 1);
}

// The window's events may release the data list during a pump. Once mayGoOn says no, the generation
// must not touch the list again: under AddressSanitizer any access to the freed list fails the test.
TEST(Generation, StopsAtOnceWhenTheListIsReleasedDuringAPump)
{
    auto lines = std::make_unique<TStringList>();
    FakePump pump;
    pump.OnCall = [&](int call) {
        if (call == 100)
            lines.reset();
    };

    const bool finished = GenerateLines(*lines, 10'000, pump, [&] { return lines != nullptr; });

    EXPECT_FALSE(finished);
    EXPECT_EQ(pump.Calls, 100);
}

TEST(Generation, StopsAtOnceWhenToldSoAndKeepsTheLinesMade)
{
    TStringList lines;
    FakePump pump;
    int asked = 0;

    const bool finished = GenerateLines(lines, 10'000, pump, [&] { return ++asked < 5; });

    EXPECT_FALSE(finished);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(pump.Calls, 5);
    EXPECT_EQ(lines.Count(), 5);
}

TEST(Generation, RunningOutOfMemoryKeepsTheLinesStoredSoFar)
{
    TStringList lines;
    LineLimits limits;
    limits.Limit(lines.Lines(), 1'234);
    FakePump pump;

    EXPECT_THROW(GenerateLines(lines, 10'000, pump, kAlways), EOutOfMemory);

    ASSERT_EQ(lines.Count(), 1'234);
    EXPECT_EQ(lines.Strings(1'233), QStringLiteral("    001233"));
    EXPECT_EQ(pump.Calls, 1'234);
}

// Real memory limits, no seam: the process's address space is capped (as prlimit --as does) a little
// above what it uses, in a child process. With room to spare the data list is reserved in one piece;
// with less room than the whole reservation it grows instead, and when memory then runs out the lines
// made so far stay. The sanitizer build reserves far more address space than it uses, so it skips this.
struct AddressSpaceCase
{
    const char *name;
    long long headroomMiB;
    bool allLines;
};

class GenerationUnderAddressSpaceLimit : public testing::TestWithParam<AddressSpaceCase>
{
};

TEST_P(GenerationUnderAddressSpaceLimit, ReservesGrowsOrKeepsTheLinesMade)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#else
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PodMemory::GiveBackKept(); // as in a fresh process: no memory kept from the tests before
        const rlimit limit{rlim_t(VmSizeBytes() + GetParam().headroomMiB * 1024 * 1024), RLIM_INFINITY};
        int made = -1, lastRight = 0;
        if (setrlimit(RLIMIT_AS, &limit) == 0) {
            TStringList lines;
            FakePump pump;
            try {
                GenerateLines(lines, 1'000'000, pump, kAlways);
            } catch (const EOutOfMemory &) {
            }
            made = lines.Count();
            lastRight = made > 0 && lines.Strings(made - 1) == ExpectedLine(made - 1);
        }
        const int report[2] = {made, lastRight};
        _exit(write(results[1], report, sizeof report) == sizeof report ? 0 : 1);
    }
    close(results[1]);
    int report[2] = {-1, 0};
    const bool read = ::read(results[0], report, sizeof report) == sizeof report;
    close(results[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not report";
    if (GetParam().allLines) {
        EXPECT_EQ(report[0], 1'000'001);
    } else {
        EXPECT_GT(report[0], 100'000) << "the store grew well past a failed reservation";
        EXPECT_LT(report[0], 1'000'001);
    }
    EXPECT_TRUE(report[1]) << "the last line kept reads as it should";
#endif
}

INSTANTIATE_TEST_SUITE_P(Limits, GenerationUnderAddressSpaceLimit,
                         testing::Values(AddressSpaceCase{"RoomForTheWholeReservation", 64, true},
                                         AddressSpaceCase{"TooLittleForItInOnePiece", 10, false}),
                         [](const testing::TestParamInfo<AddressSpaceCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
