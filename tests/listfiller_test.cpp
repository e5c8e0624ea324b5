// SPDX-License-Identifier: MIT
// The two fills against the list's own rows, watched as the list box watches them, and a pump that lets a test
// look in during the generation.

#include "fakes.h"
#include "linelimits.h"
#include <core/errors.h>
#include <core/tstringlist.h>
#include <fill/listfiller.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The filler with the window's part played by the test: it makes the data list when there is none, and
/// tells the filler when it releases it. Public, so that the tables' steps can use it.
class ListFillerTest : public testing::Test
{
public:
    TFillResult Fill(TListBoxStyle style)
    {
        if (!dataList)
            dataList = std::make_unique<TStringList>();
        return filler.Fill(style, *dataList, n);
    }

    void Release()
    {
        dataList.reset();
        filler.DataListReleased();
    }

    std::unique_ptr<TStringList> dataList = std::make_unique<TStringList>();
    TListRows list;
    ListRowsWatch watch{list, dataList};
    FakePump pump;
    FakeFillEvents events;
    int n = 10000;
    TListFiller filler{list, pump, events};
    std::optional<LineLimits> limits; ///< for a step that makes memory run out
};

const char *Name(TListBoxStyle style)
{
    return style == lbStandard ? "Standard" : "Virtual";
}

// Both styles show the same N + 1 rows, line N included: the standard one copies them in one Assign, the
// virtual one reads them from the data list. What the lines say at each N the generation's tests check, and
// the window's the sizes that the entry takes.
class ListFillerRowsTest : public ListFillerTest, public testing::WithParamInterface<TListBoxStyle>
{
};

TEST_P(ListFillerRowsTest, ShowsLinesZeroToN)
{
    n = 10000;
    ASSERT_EQ(Fill(GetParam()), TFillResult::Shown);
    EXPECT_EQ(list.Style(), GetParam());
    EXPECT_EQ(list.Count(), n + 1);
    EXPECT_EQ(dataList->Count(), n + 1);
    EXPECT_EQ(list.Strings(0).toStdString(), "    000000");
    EXPECT_EQ(list.Strings(n).toStdString(), "    010000");
    EXPECT_EQ(watch.UpdateDepth, 0);
    EXPECT_EQ(watch.Assigns, GetParam() == lbStandard ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, ListFillerRowsTest, testing::Values(lbStandard, lbVirtual),
                         [](const auto &info) { return std::string(Name(info.param)); });

// A second fill starts from an empty list in its own style: rows never add up.
struct SecondFillCase
{
    TListBoxStyle first;
    TListBoxStyle second;
};

class ListFillerSecondFillTest : public ListFillerTest, public testing::WithParamInterface<SecondFillCase>
{
};

TEST_P(ListFillerSecondFillTest, StartsFromAnEmptyListInItsStyle)
{
    ASSERT_EQ(Fill(GetParam().first), TFillResult::Shown);
    ASSERT_EQ(list.Count(), n + 1);

    n = 20000;
    bool looked = false;
    pump.OnCall = [&](int) {
        if (looked)
            return;
        looked = true;
        EXPECT_EQ(list.Style(), GetParam().second);
        EXPECT_EQ(list.Count(), 0) << "rows left over when the generation started";
        EXPECT_EQ(list.LinesForTests().Count(), 0);
        EXPECT_EQ(dataList->Count(), 1) << "the data list starts empty";
    };
    ASSERT_EQ(Fill(GetParam().second), TFillResult::Shown);
    EXPECT_TRUE(looked);
    EXPECT_EQ(list.Count(), 20001);
    EXPECT_EQ(dataList->Count(), 20001);
    EXPECT_EQ(list.Strings(20000).toStdString(), "    020000");
}

INSTANTIATE_TEST_SUITE_P(Styles, ListFillerSecondFillTest,
                         testing::Values(SecondFillCase{lbStandard, lbStandard}, SecondFillCase{lbVirtual, lbVirtual},
                                         SecondFillCase{lbStandard, lbVirtual}, SecondFillCase{lbVirtual, lbStandard}),
                         [](const auto &info) {
                             return Name(info.param.first) + std::string("Then") + Name(info.param.second);
                         });

TEST_F(ListFillerTest, ARefusedRowLeavesTheRowsSoFarAndResumesRedrawing)
{
    LineLimits limits;
    limits.Limit(list.LinesForTests(), 4321);
    try {
        Fill(lbStandard);
        ADD_FAILURE() << "the fill went through";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message().toStdString(), "The line cannot be inserted");
    }
    EXPECT_EQ(watch.UpdateDepth, 0) << "redrawing not resumed";
    EXPECT_EQ(list.Count(), 4321);
    EXPECT_EQ(list.Strings(4320).toStdString(), "    004320");
    EXPECT_EQ(dataList->Count(), n + 1);
}

TEST_F(ListFillerTest, ADataListReleasedDuringTheGenerationIsLeftAloneAndTheNextFillUsesAnother)
{
    for (TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(Name(style));
        pump.OnCall = [this](int pump) {
            if (pump == 100)
                Release();
        };
        EXPECT_EQ(Fill(style), TFillResult::Superseded);
        EXPECT_EQ(dataList, nullptr);
        EXPECT_EQ(list.Count(), 0) << "rows handed over without a data list";
        EXPECT_EQ(watch.UpdateDepth, 0);

        pump.OnCall = nullptr;
        EXPECT_EQ(Fill(style), TFillResult::Shown);
        ASSERT_NE(dataList, nullptr);
        EXPECT_EQ(dataList->Count(), n + 1);
        EXPECT_EQ(list.Count(), n + 1);
        pump.Calls = 0;
    }
}

// A list made in the released one's place may get its very address: the fill must still see the release.
TEST_F(ListFillerTest, ANewDataListAtTheReleasedOnesAddressIsNotTakenForIt)
{
    for (TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(Name(style));
        std::optional<TStringList> place(std::in_place);
        const TStringList *first = &*place;
        pump.OnCall = [&](int pump) {
            if (pump != 100)
                return;
            place.reset();
            filler.DataListReleased();
            place.emplace();
        };
        EXPECT_EQ(filler.Fill(style, *place, n), TFillResult::Superseded);
        ASSERT_EQ(&*place, first) << "the new list did not take the old one's address";
        EXPECT_EQ(place->Count(), 0) << "the fill went on in the new list";
        EXPECT_EQ(pump.Calls, 100);
        EXPECT_EQ(list.Count(), 0);
        pump.Calls = 0;
    }
}

// What the filler tells the label: the start of every fill, a take-over, and the newest fill's outcome.
struct EventsCase
{
    const char *name;
    std::function<void(ListFillerTest &)> during; ///< runs at the 5th pump of the first fill, N = 20
    std::vector<std::string> events;
};

class ListFillerEventsTest : public ListFillerTest, public testing::WithParamInterface<EventsCase>
{
};

TEST_P(ListFillerEventsTest, TellsTheStartOfEachFillAndTheNewestOutcome)
{
    n = 20;
    pump.OnCall = [this](int call) {
        if (call == 5 && GetParam().during)
            GetParam().during(*this);
    };
    try {
        Fill(lbStandard);
    } catch (const EListError &) {
    }
    EXPECT_EQ(events.Events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    , ListFillerEventsTest,
    testing::Values(EventsCase{"Shown", nullptr, {"started 21", "shown 21"}},
                    EventsCase{"Released", [](ListFillerTest &t) { t.Release(); }, {"started 21", "stopped"}},
                    EventsCase{"TakenOver",
                               [](ListFillerTest &t) {
                                   t.n = 7;
                                   t.Fill(lbVirtual);
                               },
                               {"started 21", "superseded", "started 8", "shown 8"}},
                    EventsCase{"ReleasedThenTakenOver",
                               [](ListFillerTest &t) {
                                   t.Release();
                                   t.n = 7;
                                   t.Fill(lbVirtual);
                               },
                               {"started 21", "superseded", "started 8", "shown 8"}},
                    EventsCase{"Failed",
                               [](ListFillerTest &t) { t.limits.emplace().Limit(t.list.LinesForTests(), 3); },
                               {"started 21", "failed"}}),
    [](const testing::TestParamInfo<EventsCase> &info) { return info.param.name; });

} // namespace

// Progress is told after each pump by the newest fill only: a fill that a newer one took over tells
// nothing more, so the label never goes back to the older fill's count.
TEST_F(ListFillerTest, TellsProgressOfTheNewestFillOnly)
{
    n = 20;
    int toldBeforeTheFifthPump = -1;
    pump.OnCall = [this, &toldBeforeTheFifthPump](int call) {
        if (call != 5)
            return;
        toldBeforeTheFifthPump = events.LinesMade;
        n = 7;
        Fill(lbVirtual);
    };
    Fill(lbStandard);
    EXPECT_EQ(toldBeforeTheFifthPump, 4); // told after the 4th pump, which followed line 3
    EXPECT_EQ(events.LinesMade, 8); // the newer fill's last word; the older one stopped without one
}
