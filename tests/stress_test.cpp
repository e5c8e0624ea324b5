// SPDX-License-Identifier: MIT
// Random interference with the real window: thousands of seeded sequences of button presses, typed
// values, closes, cancelled log-offs, memory running out, repaints and scrolling, injected at random
// calls of the generation's event pump. Each fill is checked when its click handler returns, and the
// window once each sequence has settled:
// - a fill that nothing overtook shows exactly the lines 0 to its N, N + 1 rows in its style, or, when
//   memory ran out, keeps the lines it made and shows no rows;
// - a fill that a newer press or the data list's release overtook stops at its next pump and changes
//   nothing after it;
// - a released data list is never touched again (the sanitizer build sees any use of it).
// A failure names the seed; LISTFILL_STRESS_SEED=<seed> replays the run, LISTFILL_STRESS_SEQUENCES
// sets how many sequences it has.

#include "expectedlines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <app/unit1.h>
#include <widgets/beep.h>
#include <widgets/tapplication.h>

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultSequences = 1200;
#else
constexpr int kDefaultSequences = 4000;
#endif
constexpr int kMinN = 10;
constexpr int kMaxN = 200;
constexpr int kInjectionHorizon = 300; // pump calls from a sequence's start where injections may land
const QString kOutOfMemory = QStringLiteral("Out of memory");

enum class Act { PressStandard, PressVirtual, Type, Close, CancelledClose, LimitLines, Repaint, Events, KeyEnd };

struct Action
{
    Act act;
    int value = 0; // the line limit
    QString text = {}; // what is typed
};

// What the window shows, to see that an overtaken fill changes nothing once it has been overtaken.
struct Snapshot
{
    int pumps = 0;
    TListBoxStyle style = lbStandard;
    int rows = 0;
    const TStringList *data = nullptr; // compared, never read: it may have been released
    int dataLines = -1;
    bool operator==(const Snapshot &) const = default;
};

struct Fill
{
    TListBoxStyle style;
    int n;
    bool limited; ///< a line limit of N or less was set on its data list before or while it ran
    bool overtaken = false;
    int outOfMemory = 0; ///< the out-of-memory messages reported from its click
};

class Stress
{
public:
    explicit Stress(unsigned seed)
        : FRandom(seed)
    {
    }

    void RunSequence()
    {
        if (!FWindow)
            OpenWindow();
        FPumps = 0;
        FAtPump.clear();
        FLastFill.reset();
        FReleasedAfterLastFill = false;
        const int injections = Uniform(0, 6);
        for (int i = 0; i < injections; ++i)
            FAtPump[Uniform(1, kInjectionHorizon)].push_back(RandomAction());
        std::vector<Action> topLevel{Action{Uniform(0, 1) ? Act::PressStandard : Act::PressVirtual}};
        for (int i = Uniform(0, 2); i > 0; --i)
            topLevel.push_back(RandomAction());
        for (const Action &action : topLevel)
            Run(action);
        QCoreApplication::processEvents();
        CheckSettled();
        if (FClosed)
            FWindow.reset();
    }

    /// What the run went through, to show that it reached the paths it is meant to.
    std::string Summary() const
    {
        int overtaken = 0, outOfMemory = 0;
        for (const Fill &fill : FFills) {
            overtaken += fill.overtaken;
            outOfMemory += fill.outOfMemory;
        }
        return std::to_string(FFills.size()) + " fills (" + std::to_string(overtaken) + " overtaken, "
               + std::to_string(outOfMemory) + " out of memory), " + std::to_string(FCloses) + " closes, "
               + std::to_string(FCancelledCloses) + " cancelled log-offs";
    }

private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    void OpenWindow()
    {
        FWindow = std::make_unique<TForm1>();
        FWindow->SpinEdit1->SetMinValue(kMinN);
        FWindow->SpinEdit1->SetMaxValue(kMaxN);
        FWindow->SpinEdit1->SetValue(Uniform(kMinN, kMaxN));
        FWindow->Show();
        FClosed = false;
        FLimit.reset();
        FLineLimits.Clear();
    }

    QString RandomText()
    {
        switch (Uniform(0, 5)) {
        case 0: return QStringLiteral("-5");
        case 1: return QStringLiteral("9999999999");
        case 2: return QStringLiteral("1x2"); // the letter is refused with a beep
        case 3: return QString();
        default: return QString::number(Uniform(0, kMaxN + 20));
        }
    }

    Action RandomAction()
    {
        const int roll = Uniform(0, 99);
        if (roll < 22)
            return {Act::PressStandard};
        if (roll < 44)
            return {Act::PressVirtual};
        if (roll < 58)
            return {Act::Type, 0, RandomText()};
        if (roll < 64)
            return {Act::Close};
        if (roll < 74)
            return {Act::CancelledClose};
        if (roll < 82)
            return {Act::LimitLines, Uniform(0, 3) == 0 ? std::numeric_limits<int>::max() : Uniform(1, kMaxN + 20)};
        if (roll < 88)
            return {Act::Repaint};
        if (roll < 94)
            return {Act::Events};
        return {Act::KeyEnd};
    }

    void Pump()
    {
        const auto actions = FAtPump.find(++FPumps);
        if (actions != FAtPump.end())
            for (const Action &action : actions->second)
                Run(action);
        FLastPumpEnd = Take();
    }

    void Run(const Action &action)
    {
        if (FClosed) // the window is gone, and the program ends once the fills have returned
            return;
        switch (action.act) {
        case Act::PressStandard: Press(lbStandard); break;
        case Act::PressVirtual: Press(lbVirtual); break;
        case Act::Type:
            FWindow->SpinEdit1->selectAll();
            QTest::keyClicks(FWindow->SpinEdit1, action.text);
            break;
        case Act::Close:
            FWindow->close();
            FClosed = true;
            ++FCloses;
            Released();
            break;
        case Act::CancelledClose: // the close question is asked, then the log-off is cancelled
            FWindow->CloseQuery();
            ++FCancelledCloses;
            Released();
            break;
        case Act::LimitLines:
            if (FWindow->TextDataList()) {
                FLineLimits.Limit(FWindow->TextDataList()->Lines(), action.value);
                FLimit = action.value;
                for (const size_t fill : FRunning)
                    FFills[fill].limited |= action.value <= FFills[fill].n;
            }
            break;
        case Act::Repaint: FWindow->ListBox1->repaint(); break;
        case Act::Events: QCoreApplication::processEvents(); break;
        case Act::KeyEnd: QTest::keyClick(FWindow->ListBox1, Qt::Key_End); break;
        }
    }

    void Press(TListBoxStyle style)
    {
        Overtake();
        const int n = FWindow->SpinEdit1->Value(); // the fill reads it before its first pump
        const bool limited = FWindow->TextDataList() && FLimit && *FLimit <= n;
        const size_t fill = FFills.size();
        FFills.push_back({style, n, limited});
        FLastFill = fill;
        FReleasedAfterLastFill = false;
        FRunning.push_back(fill);
        (style == lbStandard ? FWindow->Button1 : FWindow->Button2)->click();
        FRunning.pop_back();
        CheckReturned(FFills[fill]);
    }

    void Released()
    {
        Overtake();
        FLimit.reset();
        FLineLimits.Clear(); // the limit belonged to the released list; a new one may take its address
        FReleasedAfterLastFill = FLastFill.has_value();
    }

    void Overtake()
    {
        for (const size_t fill : FRunning)
            FFills[fill].overtaken = true;
    }

public:
    void ShowExceptionForTests(const QString &message)
    {
        if (message == kOutOfMemory && !FRunning.empty())
            ++FFills[FRunning.back()].outOfMemory;
        else
            ADD_FAILURE() << "unexpected error message: " << message.toStdString();
    }

    void OnPump() { Pump(); }

private:
    Snapshot Take() const
    {
        const TStringList *data = FWindow->TextDataList();
        return {FPumps, FWindow->ListBox1->Items().Style(), FWindow->ListBox1->Items().Count(), data,
                data ? data->Count() : -1};
    }

    void ExpectDataLines(int lines, const char *what) const
    {
        const TStringList *data = FWindow->TextDataList();
        ASSERT_NE(data, nullptr) << what;
        ASSERT_EQ(data->Count(), lines) << what;
        for (int i = 0; i < lines; ++i)
            ASSERT_EQ(data->Strings(i), ExpectedLine(i)) << what << ", data line " << i;
    }

    void ExpectRows(TListBoxStyle style, int rows, bool textsEmpty) const
    {
        EXPECT_EQ(FWindow->ListBox1->Items().Style(), style);
        ASSERT_EQ(FWindow->ListBox1->Items().Count(), rows);
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(FWindow->ListBox1->Items().Strings(i), textsEmpty ? QString() : ExpectedLine(i)) << "row " << i;
    }

    // What a fill that nothing overtook leaves: all its lines shown, or those made until memory ran out.
    void ExpectResult(const Fill &fill) const
    {
        ASSERT_LE(fill.outOfMemory, 1);
        if (fill.outOfMemory == 0) {
            ExpectDataLines(fill.n + 1, "shown fill");
            ExpectRows(fill.style, fill.n + 1, false);
            return;
        }
        EXPECT_TRUE(fill.limited) << "out of memory without a line limit";
        const TStringList *data = FWindow->TextDataList();
        ASSERT_NE(data, nullptr);
        ASSERT_LE(data->Count(), fill.n) << "a fill that ran out of memory made all its lines";
        ExpectDataLines(data->Count(), "fill out of memory");
        ExpectRows(fill.style, 0, false);
    }

    void CheckReturned(const Fill &fill) const
    {
        if (fill.overtaken) {
            EXPECT_EQ(fill.outOfMemory, 0);
            EXPECT_EQ(Take(), FLastPumpEnd) << "an overtaken fill went on after the pump that overtook it";
        } else {
            ExpectResult(fill);
        }
    }

    void CheckSettled() const
    {
        if (!FLastFill) {
            ADD_FAILURE() << "no fill was started";
            return;
        }
        const Fill &last = FFills[*FLastFill];
        if (FClosed) {
            EXPECT_FALSE(FWindow->isVisible());
            EXPECT_EQ(FWindow->TextDataList(), nullptr);
        } else if (FReleasedAfterLastFill) {
            // A cancelled log-off: no data list until the next press. An overtaken fill showed nothing;
            // one that had finished keeps its rows, and virtual ones answer empty text.
            EXPECT_TRUE(FWindow->isVisible());
            EXPECT_EQ(FWindow->TextDataList(), nullptr);
            const int rows = last.overtaken || last.outOfMemory ? 0 : last.n + 1;
            ExpectRows(last.style, rows, last.style == lbVirtual);
        } else {
            EXPECT_FALSE(last.overtaken);
            ExpectResult(last);
        }
    }

    std::mt19937 FRandom;
    std::unique_ptr<TForm1> FWindow;
    bool FClosed = false;
    std::optional<int> FLimit; ///< the line limit on the present data list
    LineLimits FLineLimits;
    int FPumps = 0;
    std::map<int, std::vector<Action>> FAtPump;
    std::vector<Fill> FFills;
    std::vector<size_t> FRunning; ///< the fills whose click handlers are running, innermost last
    std::optional<size_t> FLastFill;
    bool FReleasedAfterLastFill = false;
    Snapshot FLastPumpEnd;
    int FCloses = 0;
    int FCancelledCloses = 0;
};

long long EnvironmentNumber(const char *name, long long fallback)
{
    bool ok = false;
    const long long value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

TEST(Stress, RandomInterferenceKeepsEveryInvariant)
{
    const unsigned seed = unsigned(EnvironmentNumber("LISTFILL_STRESS_SEED", std::random_device{}()));
    const int sequences = int(EnvironmentNumber("LISTFILL_STRESS_SEQUENCES", kDefaultSequences));
    std::cout << "seed " << seed << "\n" << std::flush; // for replaying a run that crashes
    Stress stress(seed);
    const ShownMessages showing([&stress](const QString &message) { stress.ShowExceptionForTests(message); });
    Application->ProcessMessagesForTests = [&stress] { stress.OnPump(); };
    BeepForTests = [] {};

    const auto start = std::chrono::steady_clock::now();
    int run = 0;
    for (; run < sequences && !testing::Test::HasFailure(); ++run) {
        SCOPED_TRACE(testing::Message() << "replay with LISTFILL_STRESS_SEED=" << seed << " (sequence " << run << ")");
        stress.RunSequence();
    }
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << run << " sequences in " << took << " s, seed " << seed << ": " << stress.Summary() << '\n';

    Application->ProcessMessagesForTests = nullptr;
    BeepForTests = nullptr;
}

} // namespace
