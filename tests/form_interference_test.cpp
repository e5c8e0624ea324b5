// SPDX-License-Identifier: MIT
// The window under interference, through its real handlers: the close box during a fill, session saves
// and a log-off, and memory running out during a fill. The application's event pump is scripted, so that
// things happen at chosen pump calls of a generation.

#include "expectedlines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <app/unit1.h>
#include <core/errors.h>
#include <widgets/tapplication.h>

#include <QCoreApplication>
#include <QEvent>
#include <QtGui/private/qguiapplication_p.h>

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

    static void Press(TForm1 &form, TListBoxStyle style)
    {
        (style == lbStandard ? form.Button1 : form.Button2)->click();
    }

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
        EXPECT_EQ(form.ListBox1->Items().Style(), style);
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

// A session save, a checkpoint or the one before a log-off, reaches Qt's application object as a request
// to commit data and then to save state, as the session manager's "save yourself" does. It changes
// nothing: a fill goes on, no row empties, no close question is asked.
void SaveSession()
{
    QGuiApplicationPrivate *application = QGuiApplicationPrivate::instance();
    application->commitData();
    application->saveState();
}

/// Counts in `count` the close questions that `form` is asked.
QMetaObject::Connection CountCloseQuestions(TForm &form, int &count)
{
    return QObject::connect(&form, &TForm::OnCloseQuery, &form, [&count](QObject *, bool &) { ++count; });
}

// The session manager speaks to the application, and through it to the main form.
class MainForm : public Window
{
protected:
    static void SetUpTestSuite()
    {
        if (!Form1)
            Application->CreateForm(Form1);
    }

    static void Quit()
    {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
};

TEST_F(MainForm, SessionSaveNeitherStopsAFillNorEmptiesARow)
{
    const struct
    {
        const char *name;
        TListBoxStyle style;
        int atPump; // 0: after the fill
    } cases[] = {
        {"after a standard fill", lbStandard, 0},
        {"after a virtual fill", lbVirtual, 0},
        {"during a standard fill", lbStandard, 5},
        {"during a virtual fill", lbVirtual, 5},
    };
    TForm1 &form = *Form1;
    int questions = 0;
    const QMetaObject::Connection counting = CountCloseQuestions(form, questions);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Open(form, 30);
        questions = 0;
        const TStringList *dataList = form.TextDataList();
        pumps = 0;
        if (c.atPump) {
            PressWith(form, c.style, c.atPump, SaveSession);
        } else {
            Press(form, c.style);
            SaveSession();
        }

        EXPECT_EQ(pumps, 31) << "the generation did not run to its end";
        EXPECT_EQ(form.TextDataList(), dataList);
        ExpectShows(form, c.style, 30);
        form.ListBox1->repaint();
        EXPECT_EQ(questions, 0);
        EXPECT_TRUE(form.isVisible());
    }
    QObject::disconnect(counting);
}

// A log-off that goes ahead ends with the session manager's "die", which Qt turns into a quit of the
// application; the quit closes the main form as its close box does, asking the close question once.
TEST_F(MainForm, LogOffClosesItAskingTheCloseQuestionOnce)
{
    TForm1 &form = *Form1;
    int questions = 0;
    const QMetaObject::Connection counting = CountCloseQuestions(form, questions);
    const struct
    {
        const char *name;
        int atPump; // 0: after the fill
    } cases[] = {
        {"after a fill", 0},
        {"during a fill", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Open(form, 30);
        ASSERT_NE(form.TextDataList(), nullptr);
        const int before = questions;
        pumps = 0;
        if (c.atPump) {
            PressWith(form, lbVirtual, c.atPump, [] {
                SaveSession();
                Quit();
            });
        } else {
            Press(form, lbVirtual);
            SaveSession();
            Quit();
        }

        EXPECT_EQ(questions - before, 1);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.TextDataList(), nullptr);
        EXPECT_EQ(pumps, c.atPump ? c.atPump : 31) << "the generation went on after the window closed";
    }
    QObject::disconnect(counting);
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

        EXPECT_EQ(errors, QStringList{QStringLiteral("Out of memory")});
        errors.clear();
        ExpectDataLines(form, 20);
        EXPECT_EQ(form.ListBox1->Items().Style(), style);
        EXPECT_EQ(form.ListBox1->Items().Count(), 0);

        limits.Clear();
        Press(form, style);
        ExpectShows(form, style, 50);
    }
}

} // namespace
