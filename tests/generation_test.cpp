#include "expectedlines.h"
#include "fakes.h"
#include "generation.h"
#include "linelimits.h"
#include "qtprinting.h"
#include <core/errors.h>
#include <core/tstringlist.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

const auto kAlways = [] { return true; };

struct SizeCase
{
    const char *Name;
    int N;
    QString LastLine;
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

    EXPECT_TRUE(GenerateLines(lines, c.N, pump, kAlways));

    ASSERT_EQ(lines.Count(), c.N + 1);
    EXPECT_EQ(lines.Strings(0), QStringLiteral("    000000"));
    EXPECT_EQ(lines.Strings(c.N), c.LastLine);
    int wrong = 0;
    for (int i = 0; i <= c.N; ++i)
        if (lines.Strings(i) != ExpectedLine(i) && ++wrong <= 3)
            ADD_FAILURE() << "line " << i << " is '" << lines.Strings(i).toStdString() << "'";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pump.Calls, c.N + 1);
    EXPECT_EQ(callsNotAfterALine, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GenerationSize,
    testing::Values(SizeCase{"Minimum", 10'000, QStringLiteral("    010000")},
                    SizeCase{"Initial", 50'000, QStringLiteral("    050000")},
                    SizeCase{"Maximum", 1'000'000, QStringLiteral("    1000000")}),
    [](const testing::TestParamInfo<SizeCase> &info) { return info.param.Name; });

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
    lines.Add(u"left over");
    FakePump pump;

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

} // namespace
