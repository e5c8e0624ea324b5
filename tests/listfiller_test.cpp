// The two fills against a recording list and a pump that lets a test look in during the generation.

#include "fakes.h"
#include "listfiller.h"
#include <core/errors.h>
#include <core/tstringlist.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ListFillerTest : public testing::Test
{
protected:
    TFillResult Fill(TListBoxStyle style) { return style == lbStandard ? filler.StandardFill() : filler.VirtualFill(); }

    std::unique_ptr<TStringList> dataList = std::make_unique<TStringList>();
    FakeListBox list{dataList};
    FakePump pump;
    int n = 10000;
    TListFiller filler{dataList, list, pump, [this] { return n; }};
};

const char *Name(TListBoxStyle style)
{
    return style == lbStandard ? "Standard" : "Virtual";
}

// Both styles show the same N + 1 rows, line N included.
struct RowsCase {
    TListBoxStyle style;
    int n;
    const char *last;
};

class ListFillerRowsTest : public ListFillerTest, public testing::WithParamInterface<RowsCase>
{
};

TEST_P(ListFillerRowsTest, ShowsLinesZeroToN)
{
    n = GetParam().n;
    ASSERT_EQ(Fill(GetParam().style), TFillResult::Shown);
    EXPECT_EQ(list.Style(), GetParam().style);
    EXPECT_EQ(list.Count(), n + 1);
    EXPECT_EQ(dataList->Count(), n + 1);
    EXPECT_EQ(list.Strings(0).toStdString(), "    000000");
    EXPECT_EQ(list.Strings(n).toStdString(), GetParam().last);
    EXPECT_EQ(list.UpdateDepth, 0);
    EXPECT_EQ(list.Assigns, GetParam().style == lbStandard ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListFillerRowsTest,
                         testing::Values(RowsCase{lbStandard, 10000, "    010000"},
                                         RowsCase{lbStandard, 50000, "    050000"},
                                         RowsCase{lbStandard, 1000000, "    1000000"},
                                         RowsCase{lbVirtual, 10000, "    010000"},
                                         RowsCase{lbVirtual, 50000, "    050000"},
                                         RowsCase{lbVirtual, 1000000, "    1000000"}),
                         [](const auto &info) { return Name(info.param.style) + std::to_string(info.param.n); });

// A second fill starts from an empty list in its own style: rows never add up.
struct SecondFillCase {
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
        EXPECT_EQ(list.Rows.Count(), 0);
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
                         [](const auto &info) { return Name(info.param.first) + std::string("Then") + Name(info.param.second); });

TEST_F(ListFillerTest, ARefusedRowLeavesTheRowsSoFarAndResumesRedrawing)
{
    list.Rows.SetLineLimit(4321);
    try {
        filler.StandardFill();
        ADD_FAILURE() << "the fill went through";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message().toStdString(), "行を挿入できません");
    }
    EXPECT_EQ(list.UpdateDepth, 0) << "redrawing not resumed";
    EXPECT_EQ(list.Count(), 4321);
    EXPECT_EQ(list.Strings(4320).toStdString(), "    004320");
    EXPECT_EQ(dataList->Count(), n + 1);
}

TEST_F(ListFillerTest, ADataListReleasedDuringTheGenerationIsLeftAloneAndTheNextFillMakesAnother)
{
    for (TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(Name(style));
        pump.OnCall = [this](int pump) {
            if (pump == 100)
                dataList.reset();
        };
        EXPECT_EQ(Fill(style), TFillResult::Superseded);
        EXPECT_EQ(dataList, nullptr);
        EXPECT_EQ(list.Count(), 0) << "rows handed over without a data list";
        EXPECT_EQ(list.UpdateDepth, 0);

        pump.OnCall = nullptr;
        EXPECT_EQ(Fill(style), TFillResult::Shown);
        ASSERT_NE(dataList, nullptr);
        EXPECT_EQ(dataList->Count(), n + 1);
        EXPECT_EQ(list.Count(), n + 1);
        pump.Calls = 0;
    }
}

} // namespace
