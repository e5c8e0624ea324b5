// SPDX-License-Identifier: MIT
// Filling the window's list through its two buttons, as a user does.

#include "addressspace.h"
#include "linelimits.h"
#include "paintwatcher.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <app/unit1.h>
#include <widgets/tapplication.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Which of the window's two buttons a test clicks: Fill maps Standard to Button1 and Virtual to
// Button2.
enum class Press { Standard, Virtual };

// The words also become parts of parameterised test names, where GoogleTest takes only letters,
// digits and underscores.
const char *Name(Press press)
{
    return press == Press::Standard ? "Standard" : "Virtual";
}

/// The window, shown. Error messages are collected instead of shown in a box, and the list's data
/// requests are recorded with their answers.
class WindowFillTest : public testing::Test
{
protected:
    void SetUp() override
    {
        form.ListBox1->SetOnData([this](QWidget *control, int index, QString &data) {
            form.ListBox1Data(control, index, data);
            answers.emplace_back(index, data);
        });
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // click() runs the button's handler before it returns, so callers can check the finished list
    // on the next line.
    void Fill(Press press, int n)
    {
        form.SpinEdit1->SetValue(n);
        (press == Press::Standard ? form.Button1 : form.Button2)->click();
    }

    QStringList messages;
    ShownMessages shown{messages};
    TForm1 form;
    TListBox &list = *form.ListBox1;
    TListRows &items = list.Items();
    std::vector<std::pair<int, QString>> answers;
};

// Both buttons show lines 0 to N, and the keyboard reaches line N, at the entry's least, first and greatest
// values: a million rows must still scroll to their end.
struct RowsCase
{
    Press press;
    int n;
    // The text of row n: four spaces, then the number padded to six digits. 10000 gives "
    // 010000", while 1000000 keeps its seven digits.
    const char *last;
};

class WindowRowsTest : public WindowFillTest, public testing::WithParamInterface<RowsCase>
{
};

TEST_P(WindowRowsTest, ShowsLinesZeroToNAndEndReachesLineN)
{
    const int n = GetParam().n;
    Fill(GetParam().press, n);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(list.Items().Style(), GetParam().press == Press::Standard ? lbStandard : lbVirtual);
    ASSERT_EQ(items.Count(), n + 1);
    EXPECT_EQ(form.TextDataList()->Count(), n + 1);
    EXPECT_EQ(items.Strings(0).toStdString(), "    000000");
    EXPECT_EQ(items.Strings(n).toStdString(), GetParam().last);

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.ItemIndex(), n);
    EXPECT_TRUE(list.viewport()->rect().contains(list.ItemRect(n)));
    answers.clear();
    list.viewport()->repaint();
    if (GetParam().press == Press::Virtual) {
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back().first, n);
        EXPECT_EQ(answers.back().second.toStdString(), GetParam().last);
    } else {
        EXPECT_TRUE(answers.empty()) << "a standard list asks for nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowRowsTest,
    testing::Values(RowsCase{Press::Standard, 10000, "    010000"}, RowsCase{Press::Standard, 50000, "    050000"},
                    RowsCase{Press::Standard, 1000000, "    1000000"}, RowsCase{Press::Virtual, 10000, "    010000"},
                    RowsCase{Press::Virtual, 50000, "    050000"}, RowsCase{Press::Virtual, 1000000, "    1000000"}),
    [](const auto &info) { return Name(info.param.press) + std::to_string(info.param.n); });

// A second press starts from an empty list in its own style, looked at while the lines are generated.
struct SecondPressCase
{
    Press first;
    Press second;
};

class WindowSecondPressTest : public WindowFillTest, public testing::WithParamInterface<SecondPressCase>
{
};

TEST_P(WindowSecondPressTest, EmptiesTheListBeforeGenerating)
{
    Fill(GetParam().first, 10000);
    ASSERT_EQ(items.Count(), 10001);

    // The generation pumps events, so a timer set now fires while it runs.
    int dataLines = -1;
    int rows = -1;
    TListBoxStyle style = lbStandard;
    QTimer::singleShot(0, &form, [&] {
        dataLines = form.TextDataList()->Count();
        rows = items.Count();
        style = list.Items().Style();
    });
    const int n = 1000000;
    Fill(GetParam().second, n);
    ASSERT_GE(dataLines, 0) << "the timer did not fire";
    ASSERT_LT(dataLines, n + 1) << "the timer fired after the generation";
    EXPECT_EQ(rows, 0) << "rows left over while the lines were generated";
    EXPECT_EQ(style, GetParam().second == Press::Standard ? lbStandard : lbVirtual);

    EXPECT_EQ(items.Count(), n + 1);
    EXPECT_EQ(form.TextDataList()->Count(), n + 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Names read like "StandardThenVirtual". The std::string in the middle is needed because two char
// pointers cannot be added.
INSTANTIATE_TEST_SUITE_P(
    Presses, WindowSecondPressTest,
    testing::Values(SecondPressCase{Press::Standard, Press::Standard}, SecondPressCase{Press::Virtual, Press::Virtual},
                    SecondPressCase{Press::Standard, Press::Virtual}, SecondPressCase{Press::Virtual, Press::Standard}),
    [](const auto &info) { return Name(info.param.first) + std::string("Then") + Name(info.param.second); });

TEST_F(WindowFillTest, ARowTheListCannotTakeIsReportedAndTheProgramGoesOn)
{
    std::vector<int> rowsAtPaint;
    PaintWatcher watcher(list.viewport(), [&] { rowsAtPaint.push_back(items.Count()); });
    LineLimits limits;
    limits.Limit(list.Items().LinesForTests(), 1234);
    Fill(Press::Standard, 10000);

    EXPECT_EQ(messages, QStringList{QStringLiteral("The line cannot be inserted")});
    EXPECT_EQ(items.Count(), 1234) << "the rows copied before the refusal stay";
    EXPECT_EQ(items.Strings(1233).toStdString(), "    001233");
    EXPECT_EQ(form.TextDataList()->Count(), 10001);
    EXPECT_TRUE(list.updatesEnabled());
    ASSERT_FALSE(rowsAtPaint.empty());
    EXPECT_EQ(rowsAtPaint.back(), 1234) << "no repaint once redrawing resumed";

    limits.Clear();
    Fill(Press::Standard, 10000);
    EXPECT_EQ(items.Count(), 10001);
    EXPECT_EQ(messages.size(), 1);
}

// With no room left but a little on the heap, enough for the press's own events and not for painting,
// a press repaints the pressed button, which the toolkit cannot survive without room, and the fill that
// it starts runs out of memory: the program reports that and goes on. In a child process, under a real
// limit on its address space; `leftBlocks` small blocks are left on the heap.
[[noreturn]] void PressWithNoRoomLeft(TForm1 &form, const QStringList &messages, int leftBlocks)
{
    form.SpinEdit1->SetValue(1000000);
    const QPoint middle = form.Button1->rect().center();
    const rlimit limit{rlim_t(VmSizeBytes()), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::exit(100);
    // Every block the heap still has, kept as a chain through themselves, but the last few.
    void *taken = nullptr;
    const auto giveBack = [&taken] {
        void *next = *static_cast<void **>(taken);
        std::free(taken);
        taken = next;
    };
    while (void *block = std::malloc(64)) {
        *static_cast<void **>(block) = taken;
        taken = block;
    }
    for (int i = 0; i < leftBlocks && taken; ++i)
        giveBack();
    QTest::mousePress(form.Button1, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(form.Button1, Qt::LeftButton, {}, middle);
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &none);
    while (taken)
        giveBack();
    QCoreApplication::processEvents(); // a report that waited for the event's end
    std::exit(messages == QStringList{QStringLiteral("Out of memory")} ? 0 : 1);
}

TEST_F(WindowFillTest, APressWithNoRoomLeftIsReportedAndTheProgramGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve far more address space than a limit leaves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int leftBlocks : {100, 300, 3000})
        EXPECT_EXIT(PressWithNoRoomLeft(form, messages, leftBlocks), testing::ExitedWithCode(0), "")
            << leftBlocks << " blocks of 64 bytes left on the heap";
}

TEST_F(WindowFillTest, WithoutADataListRowsReadEmptyAndTheNextPressMakesANewOne)
{
    Fill(Press::Virtual, 10000);
    bool canClose = true;
    // Only the handler is called, not close(), so the window stays open with its rows but without
    // its data list.
    form.FormCloseQuery(&form, canClose); // as when a log-off asks and is then cancelled
    ASSERT_TRUE(canClose);
    ASSERT_EQ(form.TextDataList(), nullptr);

    answers.clear();
    list.viewport()->repaint();
    EXPECT_EQ(items.Strings(10000), QString());
    // Makes sure that the loop below has several rows to check, as it would pass on an empty
    // vector.
    ASSERT_GT(answers.size(), 1u);
    for (const auto &[index, data] : answers)
        EXPECT_TRUE(data.isEmpty()) << "row " << index << " read " << data.toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    for (Press press : {Press::Virtual, Press::Standard}) {
        SCOPED_TRACE(Name(press));
        // Drops the data list before each press. In the first round it is already gone, so the
        // handler also runs without one.
        form.FormCloseQuery(&form, canClose);
        // A size other than the earlier 10000, so rows left from that fill cannot pass for new
        // ones.
        Fill(press, 20000);
        ASSERT_NE(form.TextDataList(), nullptr);
        EXPECT_EQ(form.TextDataList()->Count(), 20001);
        EXPECT_EQ(items.Count(), 20001);
        EXPECT_EQ(items.Strings(20000).toStdString(), "    020000");
    }
}

// A press that leaves the focus in the entry, as assistive technology's press does, still reads the entry
// within its limits, and the entry then shows the value that the fill used.
TEST_F(WindowFillTest, AfterAPressThroughAccessibilityTheEntryShowsTheValueUsed)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (Press press : {Press::Virtual, Press::Standard}) {
        SCOPED_TRACE(Name(press));
        form.SpinEdit1->setFocus();
        // Selects the old text so that the typed digits replace it.
        QTest::keyClick(form.SpinEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.SpinEdit1, QStringLiteral("5000000"));
        // The previous round left 1000001 rows; without this the wait below would end before the
        // new fill.
        items.Clear();
        QAccessibleInterface *button =
            QAccessible::queryAccessibleInterface(press == Press::Standard ? form.Button1 : form.Button2);
        ASSERT_NE(button, nullptr);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press may be carried out only once events are processed, so the test waits up to ten
        // seconds. The typed 5000000 is pulled down to 1000000, hence 1000001 rows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return items.Count() > 0; }, 10'000));
        EXPECT_EQ(items.Count(), 1'000'001);
        EXPECT_TRUE(form.SpinEdit1->hasFocus());
        EXPECT_EQ(form.SpinEdit1->text(), QStringLiteral("1000000"));
    }
}

} // namespace
