// The two fills against a recording list and a pump that lets a test look in during the generation.

#include "errors.h"
#include "eventpump.h"
#include "listfiller.h"
#include "textstore.h"
#include "tstringlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

/// A list that keeps a copy of the rows in the standard style and only a count in the virtual one,
/// whose virtual rows are the data list's lines, as the window answers them.
class FakeListBox : public IListBox, public IListItems
{
public:
    explicit FakeListBox(const std::unique_ptr<TStringList> &dataList)
        : FDataList(dataList)
    {
    }

    TListBoxStyle Style() const override { return style; }
    void SetStyle(TListBoxStyle value) override
    {
        if (value != style)
            Clear();
        style = value;
    }
    void SetCount(int count) override
    {
        if (style != lbVirtual)
            throw EListError(ErrorText::CountNeedsVirtualStyle(QStringLiteral("ListBox1")));
        virtualCount = count;
    }
    IListItems &Items() override { return *this; }

    int Count() const override { return style == lbVirtual ? virtualCount : int(rows.Count()); }
    QString Strings(int index) const override
    {
        if (index < 0 || index >= Count())
            throw EListError(ErrorText::ListIndexOutOfBounds(index));
        if (style == lbStandard)
            return rows.Line(index).toString();
        return FDataList ? FDataList->Strings(index) : QString();
    }
    void Clear() override
    {
        rows.Clear();
        virtualCount = 0;
    }
    void BeginUpdate() override { ++updateDepth; }
    void EndUpdate() override { --updateDepth; }
    void Assign(const TStringList &lines) override
    {
        ++assigns;
        EXPECT_GT(updateDepth, 0) << "rows copied while the list redraws itself";
        try {
            rows.Assign(lines.Lines());
        } catch (const std::bad_alloc &) {
            throw EListError(ErrorText::CannotInsertLine());
        }
    }

    TListBoxStyle style = lbStandard;
    TTextStore rows;
    int virtualCount = 0;
    int updateDepth = 0;
    int assigns = 0;

private:
    const std::unique_ptr<TStringList> &FDataList;
};

/// Runs `onPump` at each pump, with the number of the pump counted from 1.
class FakePump : public IEventPump
{
public:
    void ProcessMessages() override
    {
        ++pumps;
        if (onPump)
            onPump(pumps);
    }
    int pumps = 0;
    std::function<void(int pump)> onPump;
};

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
    EXPECT_EQ(list.updateDepth, 0);
    EXPECT_EQ(list.assigns, GetParam().style == lbStandard ? 1 : 0);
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
    pump.onPump = [&](int) {
        if (looked)
            return;
        looked = true;
        EXPECT_EQ(list.Style(), GetParam().second);
        EXPECT_EQ(list.Count(), 0) << "rows left over when the generation started";
        EXPECT_EQ(list.rows.Count(), 0);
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
    list.rows.SetLineLimit(4321);
    try {
        filler.StandardFill();
        ADD_FAILURE() << "the fill went through";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message().toStdString(), "行を挿入できません");
    }
    EXPECT_EQ(list.updateDepth, 0) << "redrawing not resumed";
    EXPECT_EQ(list.Count(), 4321);
    EXPECT_EQ(list.Strings(4320).toStdString(), "    004320");
    EXPECT_EQ(dataList->Count(), n + 1);
}

TEST_F(ListFillerTest, ADataListReleasedDuringTheGenerationIsLeftAloneAndTheNextFillMakesAnother)
{
    for (TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(Name(style));
        pump.onPump = [this](int pump) {
            if (pump == 100)
                dataList.reset();
        };
        EXPECT_EQ(Fill(style), TFillResult::Superseded);
        EXPECT_EQ(dataList, nullptr);
        EXPECT_EQ(list.Count(), 0) << "rows handed over without a data list";
        EXPECT_EQ(list.updateDepth, 0);

        pump.onPump = nullptr;
        EXPECT_EQ(Fill(style), TFillResult::Shown);
        ASSERT_NE(dataList, nullptr);
        EXPECT_EQ(dataList->Count(), n + 1);
        EXPECT_EQ(list.Count(), n + 1);
        pump.pumps = 0;
    }
}

} // namespace
