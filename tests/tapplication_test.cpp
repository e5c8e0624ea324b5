// SPDX-License-Identifier: MIT
#include "qtprinting.h"
#include "widgettest.h"
#include <core/errors.h>
#include <widgets/errorreport.h>
#include <widgets/tapplication.h>
#include <widgets/tbutton.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Collects the messages of the default error handler instead of showing message boxes.
class ErrorHandlerTest : public testing::Test
{
protected:
    QStringList FMessages;
    ShownMessages FShown{FMessages};
};

// Runs the event loop until `done` is set, for at most a few seconds.
void RunEventsUntil(const bool &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 5'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

TEST_F(ErrorHandlerTest, AnErrorEscapingAClickIsReportedAndTheEventLoopGoesOn)
{
    const struct
    {
        const char *name;
        std::function<void()> raise;
        QString message;
    } cases[] = {
        {"platform error", [] { throw EListError(u"リストのインデックスが範囲を超えています (7)"_s); },
         u"リストのインデックスが範囲を超えています (7)"_s},
        {"platform out of memory", [] { throw EOutOfMemory(); }, u"Out of memory"_s},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, u"Out of memory"_s},
        {"other standard error", [] { throw std::runtime_error("disk on fire"); }, u"disk on fire"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FMessages.clear();
        TButton button;
        QObject::connect(&button, &TButton::OnClick, [&c](QObject *) { c.raise(); });
        bool later = false;
        // The click runs inside the event loop; an error escaping into the loop would end the program.
        QTimer::singleShot(0, &button, [&button] { button.click(); });
        QTimer::singleShot(0, &button, [&later] { later = true; });
        RunEventsUntil(later);

        EXPECT_TRUE(later);
        EXPECT_EQ(FMessages, QStringList{c.message});
    }
}

TEST_F(ErrorHandlerTest, DispatchReportsAnythingThrown)
{
    Dispatch([] { throw 42; });
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_FALSE(FMessages[0].isEmpty());
}

TEST_F(ErrorHandlerTest, HandleExceptionLaterReportsAfterTheCurrentEvent)
{
    bool reportedDuringTheEvent = true;
    bool done = false;
    QTimer::singleShot(0, [&] {
        HandleExceptionLater(std::make_exception_ptr(EListError(u"painted row"_s)));
        reportedDuringTheEvent = !FMessages.isEmpty();
    });
    QTimer::singleShot(0, [&] { done = true; });
    RunEventsUntil(done);
    QCoreApplication::processEvents();

    EXPECT_FALSE(reportedDuringTheEvent);
    EXPECT_EQ(FMessages, QStringList{u"painted row"_s});
}

TEST_F(ErrorHandlerTest, OneLaterReportWaitsAtATimeAndTheRestGoToStandardError)
{
    testing::internal::CaptureStderr();
    HandleExceptionLater(std::make_exception_ptr(EListError(u"row 1"_s)));
    HandleExceptionLater(std::make_exception_ptr(EListError(u"row 2"_s)));
    QCoreApplication::processEvents();
    HandleExceptionLater(std::make_exception_ptr(EListError(u"row 3"_s)));
    QCoreApplication::processEvents();

    EXPECT_EQ(FMessages, (QStringList{u"row 1"_s, u"row 3"_s}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tapplication_test: row 2\n");
}

// Throws from its paint event, as painting does when a string cannot be allocated.
class FailingPaint : public QWidget
{
public:
    std::function<void()> raise;
    int painted = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++painted;
        if (raise)
            raise();
    }
};

TEST_F(ErrorHandlerTest, AnErrorEscapingTheToolkitWhilePaintingIsReportedAndPaintingGoesOn)
{
    const struct
    {
        const char *name;
        std::function<void()> raise;
        QString message;
    } cases[] = {
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, u"Out of memory"_s},
        {"platform error", [] { throw EListError(u"行を挿入できません"_s); }, u"行を挿入できません"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FMessages.clear();
        FailingPaint widget;
        widget.resize(50, 50);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.raise = c.raise;
        widget.repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(FMessages, QStringList{c.message});

        widget.raise = nullptr;
        const int before = widget.painted;
        widget.repaint();
        EXPECT_EQ(widget.painted, before + 1);
    }
}

// When the report itself fails, as a message box does when memory has run out, the message goes to
// standard error in one line and nothing escapes.
TEST(ErrorHandler, AReportThatFailsGoesToStandardErrorInOneLine)
{
    const struct
    {
        const char *name;
        std::exception_ptr error;
        std::string line;
    } cases[] = {
        {"out of memory", std::make_exception_ptr(std::bad_alloc()), "tapplication_test: Out of memory\n"},
        {"platform error", std::make_exception_ptr(EListError(u"行を挿入できません"_s)),
         "tapplication_test: 行を挿入できません\n"},
        {"other standard error", std::make_exception_ptr(std::runtime_error("disk on fire")),
         "tapplication_test: disk on fire\n"},
    };
    const ShownMessages failing([](const QString &) { throw std::bad_alloc(); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        HandleException(c.error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// Shows the report's message box for four reports, dismissed each a way of its own, and exits: 0 when
// every report showed in the window of the first, which outlived each, else 1 with what went wrong.
[[noreturn]] void ShowFourReportsAndExit()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::exit(2);
    ErrorReport->SetWindow(&window);
    ErrorReport->PrepareMessageBox();
    const struct
    {
        const char *name;
        std::function<void(QMessageBox *)> dismiss;
    } ways[] = {
        {"OK clicked", [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); }},
        {"Return", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Escape", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"closed by the window system", [](QMessageBox *box) { box->close(); }},
    };
    std::string wrong;
    WId first = 0;
    for (const auto &way : ways) {
        QPointer<QMessageBox> shown;
        WId shownIn = 0;
        QTimer::singleShot(0, &window, [&] {
            for (QMessageBox *box : window.findChildren<QMessageBox *>())
                if (box->isVisible())
                    shown = box;
            if (shown) {
                shownIn = shown->internalWinId();
                way.dismiss(shown);
            }
        });
        HandleException(std::make_exception_ptr(EOutOfMemory()));
        if (!shown || shownIn == 0)
            wrong += std::string(way.name) + ": no message box showed in a window; ";
        else if (shown->isVisible())
            wrong += std::string(way.name) + ": the box still shows; ";
        else if (shown->internalWinId() != shownIn)
            wrong += std::string(way.name) + ": the box's window went with it; ";
        else if (first != 0 && shownIn != first)
            wrong += std::string(way.name) + ": the box showed in another window than the first report's; ";
        if (first == 0)
            first = shownIn;
    }
    std::fprintf(stderr, "%s\n", wrong.c_str());
    std::exit(wrong.empty() ? 0 : 1);
}

// The message box keeps its window on the window system from one report to the next, however it is
// dismissed: a window made anew at each report asks for memory that is not there while memory stays short.
// A dialog that shows asks the window system to hold its size, which the offscreen platform warns it
// cannot do: the reports run in a process of their own where warnings are not fatal.
TEST(ErrorHandler, TheMessageBoxKeepsItsWindowFromOneReportToTheNext)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray fatal = qgetenv("QT_FATAL_WARNINGS");
    qunsetenv("QT_FATAL_WARNINGS");
    const auto restore = qScopeGuard([&] {
        if (!fatal.isNull())
            qputenv("QT_FATAL_WARNINGS", fatal);
    });
    EXPECT_EXIT(ShowFourReportsAndExit(), testing::ExitedWithCode(0), "");
}

// Counts the turns of the event loop: it posts itself an event, and each turn delivers the one posted
// in the turn before.
class TurnCounter : public QObject
{
public:
    TurnCounter() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    ~TurnCounter() override { QCoreApplication::removePostedEvents(this); }

    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++Turns;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

    int Turns = 0;
};

// Long work pumps either way: calling ProcessMessages, or Pump, which counts off inline the calls that
// would return at once. Events must be handled either way.
struct PumpWay
{
    const char *name;
    void (*call)();
};

class EventPumpWay : public testing::TestWithParam<PumpWay>
{
};

TEST_P(EventPumpWay, APostedEventRunsWhileLongWorkPumps)
{
    QCoreApplication::processEvents(); // nothing left over from earlier tests
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    // Long work calls the pump this often in well under a second, whatever else the machine does.
    constexpr long kCalls = 200'000'000;
    long calls = 0;
    while (!ran && calls < kCalls) {
        GetParam().call();
        ++calls;
    }
    EXPECT_TRUE(ran) << "not within " << calls << " calls";
}

INSTANTIATE_TEST_SUITE_P(Ways, EventPumpWay,
                         testing::Values(PumpWay{"ProcessMessages", [] { Application->ProcessMessages(); }},
                                         PumpWay{"Pump", [] { Application->Pump(); }}),
                         [](const testing::TestParamInfo<PumpWay> &info) { return std::string(info.param.name); });

TEST(EventPump, AMillionCallsTurnTheEventLoopFarFewerTimes)
{
    TurnCounter counter;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1'000'000; ++i)
        Application->ProcessMessages();
    const qint64 elapsed = timer.elapsed();
    std::cout << "a million pumps: " << counter.Turns << " event loop turns in " << elapsed << " ms\n";
    EXPECT_LT(counter.Turns, 10'000);
}

// A script set for the pump must see every call from the next piece of long work on, whatever calls
// earlier work left counted to skip.
TEST(EventPump, AScriptSeesEveryPumpOnceLongWorkRestarts)
{
    for (int i = 0; i < 100'000; ++i) // leaves calls counted to skip
        Application->Pump();
    int calls = 0;
    Application->ProcessMessagesForTests = [&calls] { ++calls; };
    Application->Restart();
    int ran = 0;
    for (int i = 0; i < 1'000; ++i)
        ran += Application->Pump() ? 1 : 0;
    Application->ProcessMessagesForTests = nullptr;
    EXPECT_EQ(calls, 1'000);
    EXPECT_EQ(ran, 1'000);
}

} // namespace
