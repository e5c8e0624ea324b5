// SPDX-License-Identifier: MIT
// Fills started, and the data list released, from inside another fill's event pump: the way a click, the
// close box or a cancelled log-off reaches the fills while a generation runs. A scripted pump plays the
// user: at chosen pump calls it starts fills and releases the data list, and every case then checks what
// the data list and the list hold once everything has settled.

#include "expectedlines.h"
#include "fakes.h"
#include "linelimits.h"
#include "qtprinting.h"
#include <core/errors.h>
#include <core/tstringlist.h>
#include <fill/listfiller.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What the scripted user does.
enum class Act {
    Standard, ///< presses lbStandard with the entry at `value`
    Virtual, ///< presses lbVirtual with the entry at `value`
    Release, ///< the close question: the data list is released
    ReleaseKept, ///< the same, but the released list is kept aside to show that nothing touches it
    LimitLines, ///< the data list runs out of memory after `value` lines
};

struct Step
{
    Act act;
    int value = 0;
};

Step Standard(int n)
{
    return {Act::Standard, n};
}
Step Virtual(int n)
{
    return {Act::Virtual, n};
}
Step LimitLines(int count)
{
    return {Act::LimitLines, count};
}
const Step Release{Act::Release};
const Step ReleaseKept{Act::ReleaseKept};

// How a fill ended, as its click handler sees it.
enum class Outcome { Shown, Superseded, OutOfMemory };

struct ReentryCase
{
    const char *name;
    std::vector<Step> topLevel; ///< run one after another from the event loop
    std::map<int, std::vector<Step>> atPump; ///< run inside pump call k, counted from 1 over the whole case
    std::vector<Outcome> outcomes; ///< of every fill, in the order they started
    std::optional<int> dataLines; ///< the data list holds lines 0 to this - 1; none once released
    TListBoxStyle style;
    int rows; ///< the list shows lines 0 to rows - 1
    int pumps; ///< pump calls in all: a fill that has been overtaken stops at once
};

void PrintTo(const ReentryCase &c, std::ostream *os)
{
    *os << c.name;
}

// A released list kept alive, and what it held when it was released.
struct KeptList
{
    std::unique_ptr<TStringList> list;
    std::vector<QString> lines;
};

class Reentry : public testing::TestWithParam<ReentryCase>
{
protected:
    Reentry()
    {
        pump.OnCall = [this](int call) {
            const auto steps = GetParam().atPump.find(call);
            if (steps != GetParam().atPump.end())
                for (const Step &step : steps->second)
                    Run(step);
        };
    }

    void Run(const Step &step)
    {
        switch (step.act) {
        case Act::Standard:
        case Act::Virtual: {
            n = step.value;
            const size_t fill = outcomes.size();
            outcomes.push_back(Outcome::Superseded);
            try {
                if (!dataList) // as the window does: a press after a release makes a fresh data list
                    dataList = std::make_unique<TStringList>();
                const TFillResult result =
                    filler.Fill(step.act == Act::Standard ? lbStandard : lbVirtual, *dataList, n);
                outcomes[fill] = result == TFillResult::Shown ? Outcome::Shown : Outcome::Superseded;
            } catch (const EOutOfMemory &) { // the click handler's caller reports it and goes on
                outcomes[fill] = Outcome::OutOfMemory;
            }
            break;
        }
        case Act::Release:
            limits.Clear(); // a limit belongs to the list; a new one may take its address
            dataList.reset();
            filler.DataListReleased();
            break;
        case Act::ReleaseKept: {
            KeptList kept;
            for (int i = 0; i < dataList->Count(); ++i)
                kept.lines.push_back(dataList->Strings(i));
            limits.Clear();
            kept.list = std::move(dataList);
            filler.DataListReleased();
            released.push_back(std::move(kept));
            break;
        }
        case Act::LimitLines: limits.Limit(dataList->Lines(), step.value); break;
        }
    }

    std::unique_ptr<TStringList> dataList = std::make_unique<TStringList>(); // as the window's show event leaves it
    TListRows list;
    ListRowsWatch watch{list, dataList};
    FakePump pump;
    int n = 0;
    FakeFillEvents events;
    TListFiller filler{list, pump, events};
    LineLimits limits;
    std::vector<Outcome> outcomes;
    std::vector<KeptList> released;
};

TEST_P(Reentry, NewestFillWinsAndReleasedListIsLeftAlone)
{
    const ReentryCase &c = GetParam();
    for (const Step &step : c.topLevel)
        Run(step);

    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(pump.Calls, c.pumps);

    if (c.dataLines) {
        ASSERT_NE(dataList, nullptr);
        ASSERT_EQ(dataList->Count(), *c.dataLines);
        for (int i = 0; i < *c.dataLines; ++i)
            ASSERT_EQ(dataList->Strings(i), ExpectedLine(i)) << "data line " << i;
    } else {
        EXPECT_EQ(dataList, nullptr);
    }

    EXPECT_EQ(list.Style(), c.style);
    ASSERT_EQ(list.Items().Count(), c.rows);
    for (int i = 0; i < c.rows; ++i)
        ASSERT_EQ(list.Items().Strings(i), ExpectedLine(i)) << "row " << i;
    EXPECT_EQ(watch.UpdateDepth, 0);

    for (const KeptList &kept : released) {
        ASSERT_EQ(kept.list->Count(), int(kept.lines.size())) << "a released data list was changed";
        for (int i = 0; i < kept.list->Count(); ++i)
            ASSERT_EQ(kept.list->Strings(i), kept.lines[i]) << "a released data list was changed";
    }
}

using enum Outcome;

// Pump calls: a fill of N pumps N + 1 times, once after each line; a fill started inside pump call k
// makes its first pump call k + 1.
INSTANTIATE_TEST_SUITE_P(
    Interference, Reentry,
    testing::Values(
        ReentryCase{"StandardInsideStandard",
                    {Standard(20)},
                    {{5, {Standard(30)}}},
                    {Superseded, Shown},
                    31,
                    lbStandard,
                    31,
                    5 + 31},
        ReentryCase{"VirtualInsideStandard",
                    {Standard(20)},
                    {{5, {Virtual(30)}}},
                    {Superseded, Shown},
                    31,
                    lbVirtual,
                    31,
                    5 + 31},
        ReentryCase{"StandardInsideVirtual",
                    {Virtual(20)},
                    {{5, {Standard(12)}}},
                    {Superseded, Shown},
                    13,
                    lbStandard,
                    13,
                    5 + 13},
        ReentryCase{"ThreeDeep",
                    {Standard(40)},
                    {{3, {Virtual(30)}}, {10, {Standard(15)}}},
                    {Superseded, Superseded, Shown},
                    16,
                    lbStandard,
                    16,
                    10 + 16},
        // The pump after the last line is still inside the generation: the outer fill must not hand over.
        ReentryCase{
            "InsideTheLastPump", {Virtual(10)}, {{11, {Standard(5)}}}, {Superseded, Shown}, 6, lbStandard, 6, 11 + 6},
        ReentryCase{"TwoPressesInOnePump",
                    {Standard(20)},
                    {{5, {Standard(8), Virtual(9)}}},
                    {Superseded, Shown, Shown},
                    10,
                    lbVirtual,
                    10,
                    5 + 9 + 10},
        ReentryCase{"NextPressAfterAnOvertakenFill",
                    {Standard(20), Virtual(7)},
                    {{5, {Standard(3)}}},
                    {Superseded, Shown, Shown},
                    8,
                    lbVirtual,
                    8,
                    5 + 4 + 8},
        ReentryCase{"CloseDuringFill", {Standard(30)}, {{7, {Release}}}, {Superseded}, std::nullopt, lbStandard, 0, 7},
        ReentryCase{"CloseLeavesReleasedListAlone",
                    {Virtual(30)},
                    {{7, {ReleaseKept}}},
                    {Superseded},
                    std::nullopt,
                    lbVirtual,
                    0,
                    7},
        ReentryCase{"CloseDuringInnerFill",
                    {Standard(30)},
                    {{3, {Virtual(20)}}, {8, {ReleaseKept}}},
                    {Superseded, Superseded},
                    std::nullopt,
                    lbVirtual,
                    0,
                    8},
        // A log-off asks the close question and is cancelled: the window stays open without a data list.
        ReentryCase{"CancelledCloseThenPressInSamePump",
                    {Standard(30)},
                    {{4, {Release, Virtual(12)}}},
                    {Superseded, Shown},
                    13,
                    lbVirtual,
                    13,
                    4 + 13},
        ReentryCase{"CancelledCloseKeptThenPressInSamePump",
                    {Virtual(30)},
                    {{4, {ReleaseKept, Standard(12)}}},
                    {Superseded, Shown},
                    13,
                    lbStandard,
                    13,
                    4 + 13},
        ReentryCase{"CancelledCloseThenLaterPress",
                    {Virtual(30), Standard(6)},
                    {{4, {Release}}},
                    {Superseded, Shown},
                    7,
                    lbStandard,
                    7,
                    4 + 7},
        // The inner fill runs out of memory after 8 lines: they stay, nothing is handed over, and the
        // overtaken outer fill does not hand over either.
        ReentryCase{"InnerFillRunsOutOfMemory",
                    {Standard(30)},
                    {{5, {LimitLines(8), Virtual(20)}}},
                    {Superseded, OutOfMemory},
                    8,
                    lbVirtual,
                    0,
                    5 + 8},
        ReentryCase{"OvertakenFillAddsNoMoreLines",
                    {Standard(30)},
                    {{5, {Virtual(3), LimitLines(2)}}},
                    {Superseded, Shown},
                    4,
                    lbVirtual,
                    4,
                    5 + 4}),
    [](const testing::TestParamInfo<ReentryCase> &info) { return info.param.name; });

} // namespace
