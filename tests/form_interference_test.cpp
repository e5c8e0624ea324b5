// SPDX-License-Identifier: MIT
// The window under interference, through its real handlers: the close box during a fill, a log-off that
// asks the close question and is then cancelled, and memory running out during a fill. The application's
// event pump is scripted, so that things happen at chosen pump calls of a generation.

#include "expectedlines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include "unit1.h"
#include "widgettest.h"
#include <core/errors.h>
#include <widgets/tapplication.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Window : public ScriptedPumpTest
{
protected:
    void TearDown() override
    {
        QCoreApplication::processEvents(); // errors met while painting are reported from the queue
        EXPECT_EQ(errors, QStringList()) << "unexpected error messages";
        ScriptedPumpTest::TearDown();
    }

    /// Shows `form` with the entry at `n`; a lowered minimum keeps the fills small.
    static void Open(TForm1 &form, int n)
    {
        form.SpinEdit1->SetMinValue(10);
        form.SpinEdit1->SetValue(n);
        form.Show();
    }

    static void Press(TForm1 &form, TListBoxStyle style) { (style == lbStandard ? form.Button1 : form.Button2)->click(); }

    /// Presses `style` with `action` run at the generation's pump call `at`, counting pumps from 1.
    void PressWith(TForm1 &form, TListBoxStyle style, int at, std::function<void()> action)
    {
        pumps = 0;
        atPump = {{at, std::move(action)}};
        Press(form, style);
        atPump.clear();
    }

    /// The data list holds lines 0 to `lines` - 1.
    static void ExpectDataLines(const TForm1 &form, int lines)
    {
        const TStringList *data = form.TextDataList();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->Count(), lines);
        for (int i = 0; i < lines; ++i)
            ASSERT_EQ(data->Strings(i), ExpectedLine(i)) << "data line " << i;
    }

    /// The list shows lines 0 to N in `style`, and the data list holds the same lines.
    static void ExpectShows(TForm1 &form, TListBoxStyle style, int n)
    {
        ExpectDataLines(form, n + 1);
        EXPECT_EQ(form.ListBox1->Style(), style);
        ASSERT_EQ(form.ListBox1->Items().Count(), n + 1);
        for (int i = 0; i <= n; ++i)
            ASSERT_EQ(form.ListBox1->Items().Strings(i), ExpectedLine(i)) << "row " << i;
    }
};

TEST_F(Window, CloseDuringFillReleasesDataListAndStopsAtOnce)
{
    for (const TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(style == lbStandard ? "lbStandard" : "lbVirtual");
        TForm1 form;
        Open(form, 100);
        PressWith(form, style, 7, [&] { form.close(); });

        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.TextDataList(), nullptr);
        EXPECT_EQ(pumps, 7) << "the generation went on after the close";
        EXPECT_EQ(form.ListBox1->Items().Count(), 0);
    }
}

// Showing the window again makes a fresh data list: the fill that ran on the old one stops at once and
// leaves the fresh one alone.
TEST_F(Window, ShownAgainDuringFillStopsItAndLeavesTheFreshDataListEmpty)
{
    for (const TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(style == lbStandard ? "lbStandard" : "lbVirtual");
        TForm1 form;
        Open(form, 100);
        PressWith(form, style, 7, [&] {
            form.hide();
            form.Show();
        });

        EXPECT_EQ(pumps, 7) << "the generation went on after the data list was replaced";
        ExpectDataLines(form, 0);
        EXPECT_EQ(form.ListBox1->Items().Count(), 0);
        EXPECT_EQ(form.Label1->text(), QStringLiteral("stopped"));
        Press(form, style);
        ExpectShows(form, style, 100);
    }
}

// The entry is read once, at the press: a value typed while the lines are made is for the next press.
TEST_F(Window, TheEntryChangedDuringAFillIsForTheNextPress)
{
    for (const TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(style == lbStandard ? "lbStandard" : "lbVirtual");
        TForm1 form;
        Open(form, 30);
        PressWith(form, style, 5, [&] { form.SpinEdit1->SetValue(60); });

        EXPECT_EQ(pumps, 31);
        ExpectShows(form, style, 30);
        Press(form, style);
        ExpectShows(form, style, 60);
    }
}

// The session manager asks the main form's close question before a log-off, and the log-off is cancelled.
class CancelledLogOff : public Window
{
protected:
    static void SetUpTestSuite()
    {
        if (!Form1)
            Application->CreateForm(Form1);
        Open(*Form1, 30);
    }
};

TEST_F(CancelledLogOff, WindowStaysOpenWithoutDataListAndNextFillMakesAFreshOne)
{
    TForm1 &form = *Form1;
    Press(form, lbVirtual);
    ExpectShows(form, lbVirtual, 30);

    EXPECT_TRUE(Application->QueryEndSession());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.TextDataList(), nullptr);
    // The virtual rows are still there; asked for, they answer empty text, also when painted.
    ASSERT_EQ(form.ListBox1->Items().Count(), 31);
    EXPECT_EQ(form.ListBox1->Items().Strings(0), QString());
    EXPECT_EQ(form.ListBox1->Items().Strings(30), QString());
    form.ListBox1->repaint();

    Press(form, lbStandard);
    ExpectShows(form, lbStandard, 30);
    Press(form, lbVirtual);
    ExpectShows(form, lbVirtual, 30);
}

TEST_F(CancelledLogOff, DuringFillStopsTheGenerationAndLeavesTheWindowOpen)
{
    TForm1 &form = *Form1;
    atPump = {{5, [] { EXPECT_TRUE(Application->QueryEndSession()); }}};
    Press(form, lbStandard);

    EXPECT_EQ(pumps, 5) << "the generation went on after the data list was released";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.TextDataList(), nullptr);
    EXPECT_EQ(form.ListBox1->Style(), lbStandard);
    EXPECT_EQ(form.ListBox1->Items().Count(), 0);

    atPump.clear();
    Press(form, lbVirtual);
    ExpectShows(form, lbVirtual, 30);
}

TEST_F(CancelledLogOff, CloseQueryThatSaysNoAnswersNo)
{
    const QMetaObject::Connection refuse =
        QObject::connect(Form1, &TForm::OnCloseQuery, Form1, [](QObject *, bool &canClose) { canClose = false; });
    EXPECT_FALSE(Application->QueryEndSession());
    QObject::disconnect(refuse);
    EXPECT_TRUE(Form1->isVisible());
}

// Storing the 21st line fails: the 20 lines made stay, the list is not handed over, the message is the
// platform's, and the window goes on working.
TEST_F(Window, OutOfMemoryDuringFillKeepsLinesAndHandsNothingOver)
{
    for (const TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(style == lbStandard ? "lbStandard" : "lbVirtual");
        TForm1 form;
        Open(form, 50);
        Press(form, style == lbStandard ? lbVirtual : lbStandard); // rows that the failed fill must drop
        LineLimits limits;
        limits.Limit(form.TextDataList()->Lines(), 20);
        Press(form, style);

        EXPECT_EQ(errors, QStringList{QStringLiteral("メモリが不足しています")});
        errors.clear();
        ExpectDataLines(form, 20);
        EXPECT_EQ(form.ListBox1->Style(), style);
        EXPECT_EQ(form.ListBox1->Items().Count(), 0);

        limits.Clear();
        Press(form, style);
        ExpectShows(form, style, 50);
    }
}

} // namespace
