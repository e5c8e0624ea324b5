// SPDX-License-Identifier: MIT
// A list's rows without any window: the styles' rules, the list's errors, and the signals that the list box
// redraws and scrolls by, which the fills and the list box both rely on.

#include "datalines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include <core/errors.h>
#include <core/tlistrows.h>
#include <core/tstringlist.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The list handed over dies when this function returns, so a case that reads the rows afterwards
// also proves that nothing still refers to it.
void Assign(TListRows &rows, const QStringList &lines)
{
    TStringList list; // gone before the rows are read: they hold copies
    for (const QString &line : lines)
        AddLine(list, line);
    rows.Assign(list);
}

// The style has to come first, because a count is refused while the rows are standard. On new rows
// this gives two changes, which the signal cases see as "replaced 0" and then "replaced 3" for a
// count of 3.
void Virtual(TListRows &rows, int count)
{
    rows.SetStyle(lbVirtual);
    rows.SetCount(count);
}

// What the rows are after some steps, the last of which may be refused with the list's error: then the
// rows are still those that the steps before it left.
struct RowsCase
{
    const char *name;
    // May be null, which leaves the rows as SetUp made them. It runs outside the test's try block,
    // so an error raised here fails the case and cannot pass for the expected refusal.
    std::function<void(TListRows &)> before;
    // May be null only where `error` is null too: the branch that expects a refusal calls it
    // without checking.
    std::function<void(TListRows &)> last;
    // The style expected at the end. It also decides whether the test demands that no row memory
    // is held.
    TListBoxStyle style;
    QStringList rows;
    const char *error = nullptr; // the message of the EListError that `last` raises, if it must raise one
};

// GoogleTest builds a new fixture for each case, so no style, count or object name carries over
// from one to the next.
class ListRows : public testing::TestWithParam<RowsCase>
{
protected:
    // Virtual rows read as "v" and their index, so that a row shows where its text came from.
    void SetUp() override
    {
        // The list's errors quote this name, so the expected messages contain ListBox1 unless a
        // step renames the rows.
        rows.setObjectName(u"ListBox1"_s);
        rows.SetRowText([](int index) { return u"v%1"_s.arg(index); });
    }

    // Goes through Count and Strings, as a caller would, so a count that disagrees with the
    // readable rows shows up as a wrong list or as an EListError.
    QStringList Read() const
    {
        QStringList read;
        for (int i = 0; i < rows.Count(); ++i)
            read << rows.Strings(i);
        return read;
    }

    TListRows rows;
};

TEST_P(ListRows, FollowTheStylesRules)
{
    const RowsCase &c = GetParam();
    if (c.before)
        c.before(rows);
    if (c.error) {
        try {
            c.last(rows);
            // Reached only if the step returned normally. The failure is not fatal, so the checks
            // after the branch still run and show what the step did to the rows.
            ADD_FAILURE() << "the last step was not refused";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message().toStdString(), c.error);
        }
    } else if (c.last) {
        c.last(rows);
    }
    // These checks follow a refused step as well, which is how a case proves that the refusal left
    // style and rows untouched.
    EXPECT_EQ(rows.Style(), c.style);
    EXPECT_EQ(Read(), c.rows);
    // The index equal to the count is the first one out of range: 3 for three rows, 0 for none. It
    // must raise the error in both styles.
    EXPECT_THROW(rows.Strings(rows.Count()), EListError);
    if (c.style == lbVirtual || c.rows.isEmpty()) {
        EXPECT_EQ(rows.RowBytes(), 0) << "no memory is held for standard rows that are not there";
    }
}

const auto kStandard = [](TListRows &r) { r.SetStyle(lbStandard); };
const auto kToVirtual = [](TListRows &r) { r.SetStyle(lbVirtual); };
const auto kClear = [](TListRows &r) { r.Clear(); };
// The empty line in the middle must survive as a row of its own, so the count is 3 and not 2.
const auto kAB = [](TListRows &r) { Assign(r, {u"a"_s, u""_s, u"b"_s}); };
const auto kThreeVirtual = [](TListRows &r) { Virtual(r, 3); };

INSTANTIATE_TEST_SUITE_P(
    Steps, ListRows,
    testing::Values(
        RowsCase{"NewRowsAreStandardAndNone", nullptr, nullptr, lbStandard, {}},
        RowsCase{"AssignCopiesTheLines", nullptr, kAB, lbStandard, {u"a"_s, u""_s, u"b"_s}},
        RowsCase{"AssignReplacesTheRows", kAB, [](TListRows &r) { Assign(r, {u"c"_s}); }, lbStandard, {u"c"_s}},
        RowsCase{"AssignOfNoLinesLeavesNone", kAB, [](TListRows &r) { Assign(r, {}); }, lbStandard, {}},
        RowsCase{"KeepingTheStandardStyleKeepsTheRows", kAB, kStandard, lbStandard, {u"a"_s, u""_s, u"b"_s}},
        RowsCase{"TheVirtualStyleDropsTheStandardRows", kAB, kToVirtual, lbVirtual, {}},
        RowsCase{"TheCountAsksEachRowsText",
                 kToVirtual,
                 [](TListRows &r) { r.SetCount(3); },
                 lbVirtual,
                 {u"v0"_s, u"v1"_s, u"v2"_s}},
        RowsCase{
            "KeepingTheVirtualStyleKeepsTheCount", kThreeVirtual, kToVirtual, lbVirtual, {u"v0"_s, u"v1"_s, u"v2"_s}},
        RowsCase{"TheStandardStyleDropsTheCount", kThreeVirtual, kStandard, lbStandard, {}},
        RowsCase{"TheCountIsNotKeptAcrossStyles",
                 [](TListRows &r) {
                     // The count of 3 is set and then lost by going to the standard style. The
                     // last step returns to the virtual style and must find no rows, not the
                     // earlier three.
                     Virtual(r, 3);
                     r.SetStyle(lbStandard);
                 },
                 kToVirtual,
                 lbVirtual,
                 {}},
        RowsCase{"ACountOfZero", kThreeVirtual, [](TListRows &r) { r.SetCount(0); }, lbVirtual, {}},
        RowsCase{"ClearDropsTheStandardRows", kAB, kClear, lbStandard, {}},
        RowsCase{"ClearDropsTheCountAndKeepsTheStyle", kThreeVirtual, kClear, lbVirtual, {}},
        RowsCase{"ACountInTheStandardStyleIsRefused",
                 kAB,
                 [](TListRows &r) { r.SetCount(1); },
                 lbStandard,
                 {u"a"_s, u""_s, u"b"_s},
                 "The list box (ListBox1) must have the Virtual style for its Count to be set"},
        RowsCase{"ANegativeCountIsRefusedNamingTheList",
                 kThreeVirtual,
                 [](TListRows &r) {
                     // Renamed after SetUp and just before the refusal, so the message must use
                     // the name held when the error is raised: Other.Count, not ListBox1.Count.
                     r.setObjectName(u"Other"_s);
                     r.SetCount(-1);
                 },
                 lbVirtual,
                 {u"v0"_s, u"v1"_s, u"v2"_s},
                 "An error occurred while setting the value of Other.Count"},
        RowsCase{"TheMostNegativeCountIsRefused",
                 kThreeVirtual,
                 [](TListRows &r) { r.SetCount(INT_MIN); },
                 lbVirtual,
                 {u"v0"_s, u"v1"_s, u"v2"_s},
                 "An error occurred while setting the value of ListBox1.Count"},
        RowsCase{"AssignInTheVirtualStyleIsRefused",
                 kThreeVirtual,
                 kAB,
                 lbVirtual,
                 {u"v0"_s, u"v1"_s, u"v2"_s},
                 "The line cannot be inserted"}),
    [](const testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.name); });

TEST(ListRowsStyle, SetStyleTellsWhetherTheStyleChanged)
{
    TListRows rows;
    // New rows are already standard, so asking for that style changes nothing and gives false.
    EXPECT_FALSE(rows.SetStyle(lbStandard));
    EXPECT_TRUE(rows.SetStyle(lbVirtual));
    EXPECT_FALSE(rows.SetStyle(lbVirtual));
    EXPECT_TRUE(rows.SetStyle(lbStandard));
}

// What the views watching the rows are told: each change of the rows once, also when memory runs out
// midway (the rows so far are shown), nothing for a step that changes nothing or is refused, and only
// the outermost of nested updates.
struct SignalsCase
{
    const char *name;
    std::function<void(TListRows &)> steps;
    // The expected log, in order: "replaced" with the row count at that moment, "begun", "ended",
    // and "refused" if the steps raised an EListError.
    std::vector<std::string> told;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SignalsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SignalsCase &c, std::ostream *out)
{
    *out << c.name;
}

class ListRowsSignals : public testing::TestWithParam<SignalsCase>
{
};

TEST_P(ListRowsSignals, TellEachChangeOnce)
{
    TListRows rows;
    std::vector<std::string> told;
    // The slot runs during the emit and reads the count there, so the rows must already hold their
    // new content when the signal is sent.
    QObject::connect(&rows, &TListRows::RowsReplaced,
                     [&] { told.push_back("replaced " + std::to_string(rows.Count())); });
    QObject::connect(&rows, &TListRows::UpdateBegun, [&] { told.push_back("begun"); });
    QObject::connect(&rows, &TListRows::UpdateEnded, [&] { told.push_back("ended"); });
    try {
        GetParam().steps(rows);
    } catch (const EListError &) {
        // Logged after whatever the steps had already signalled, so the log shows whether a change
        // was told before the error.
        told.push_back("refused");
    }
    EXPECT_EQ(told, GetParam().told);
}

// Five lines, so that the limit of three in the out-of-memory case falls midway.
const auto kFiveLines = [](TListRows &r) { Assign(r, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}); };

INSTANTIATE_TEST_SUITE_P(Steps, ListRowsSignals,
                         testing::Values(SignalsCase{"Assign", kFiveLines, {"replaced 5"}},
                                         SignalsCase{"AssignThatRunsOutOfMemory",
                                                     [](TListRows &r) {
                                                         LineLimits limits;
                                                         // With room for three lines, assigning five must
                                                         // stop partway: the three stored rows are told
                                                         // first, then the error comes out, giving "replaced
                                                         // 3" and "refused".
                                                         limits.Limit(r.LinesForTests(), 3);
                                                         kFiveLines(r);
                                                     },
                                                     {"replaced 3", "refused"}},
                                         SignalsCase{"Clear", kClear, {"replaced 0"}},
                                         SignalsCase{"TheSameStyle", kStandard, {}},
                                         SignalsCase{"AnotherStyle", kToVirtual, {"replaced 0"}},
                                         SignalsCase{"Count", kThreeVirtual, {"replaced 0", "replaced 3"}},
                                         SignalsCase{"RefusedCount", [](TListRows &r) { r.SetCount(3); }, {"refused"}},
                                         SignalsCase{"RefusedAssign",
                                                     [](TListRows &r) {
                                                         // This change of style accounts for the one
                                                         // "replaced 0". The refused Assign after it must add
                                                         // no signal of its own.
                                                         r.SetStyle(lbVirtual);
                                                         kAB(r);
                                                     },
                                                     {"replaced 0", "refused"}},
                                         SignalsCase{"NestedUpdates",
                                                     [](TListRows &r) {
                                                         // Only the first begin and the last end are told.
                                                         // The inner pair is silent, and the Assign between
                                                         // them still reports its change at once instead of
                                                         // waiting for the end.
                                                         r.BeginUpdate();
                                                         r.BeginUpdate();
                                                         kAB(r);
                                                         r.EndUpdate();
                                                         r.EndUpdate();
                                                     },
                                                     {"begun", "replaced 3", "ended"}},
                                         SignalsCase{"AnEndWithoutABegin",
                                                     [](TListRows &r) {
                                                         // An end with nothing open must be ignored, not
                                                         // counted. If it took the nesting depth to -1, the
                                                         // next begin would only bring it back to 0 and
                                                         // "begun" would be missing.
                                                         r.EndUpdate();
                                                         r.BeginUpdate();
                                                         r.EndUpdate();
                                                     },
                                                     {"begun", "ended"}}),
                         [](const testing::TestParamInfo<SignalsCase> &info) { return std::string(info.param.name); });

TEST(ListRowsStyle, VirtualRowsWithoutARowTextReadEmpty)
{
    // Made without the fixture, so no row text function has been set.
    TListRows rows;
    Virtual(rows, 2);
    // Index 1 is within the count of 2, so the read must succeed with an empty text and not raise
    // the out-of-range error. Qt compares null and empty strings as equal, so either passes.
    EXPECT_EQ(rows.Strings(1), QString());
}

} // namespace
