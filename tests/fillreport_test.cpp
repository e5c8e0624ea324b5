// SPDX-License-Identifier: MIT
// The label below the entry: what the last fill cost, how far a long generation has come, and a fill
// that failed, was taken over or was stopped. Window tests go through the real handlers, with the
// application's event pump scripted so that things happen at chosen pump calls of a generation.

#include "linelimits.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <app/fillreport.h>
#include <app/unit1.h>
#include <widgets/tapplication.h>
#include <widgets/tlabel.h>

#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

struct SummaryCase
{
    const char *name;
    int rows;
    std::chrono::nanoseconds elapsed;
    qsizetype listBytes;
    QStringView expected;
};

class SummaryText : public testing::TestWithParam<SummaryCase>
{
};

TEST_P(SummaryText, SaysRowsTimeAndListMemoryOnThreeLines)
{
    const SummaryCase &c = GetParam();
    EXPECT_EQ(TFillReport::Summary(c.rows, c.elapsed, c.listBytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , SummaryText,
    testing::Values(
        SummaryCase{"MillionRowsStandard", 1'000'001, 41'400us, 24'002'560, u"1,000,001 rows\n41 ms\nlist 24.0 MB"},
        SummaryCase{"VirtualHoldsNoRows", 50'001, 2'240us, 0, u"50,001 rows\n2.2 ms\nlist 0 B"},
        SummaryCase{"KilobytesAndATenthOfAMillisecond", 10'001, 960us, 240'024, u"10,001 rows\n1.0 ms\nlist 240.0 KB"},
        SummaryCase{"RoundsUpToTenWithoutADecimal", 10'001, 9'970us, 999, u"10,001 rows\n10 ms\nlist 999 B"},
        SummaryCase{"Gigabytes", 1'000'001, 2'500ms, 2'100'000'000, u"1,000,001 rows\n2,500 ms\nlist 2.1 GB"}),
    [](const testing::TestParamInfo<SummaryCase> &info) { return info.param.name; });

TEST(ProgressText, IsThePercentageOfTheLinesMade)
{
    EXPECT_EQ(TFillReport::Progress(0, 1'000'001), u"lines 0%"_s);
    EXPECT_EQ(TFillReport::Progress(500'000, 1'000'001), u"lines 49%"_s);
    EXPECT_EQ(TFillReport::Progress(1'000'001, 1'000'001), u"lines 100%"_s);
    EXPECT_EQ(TFillReport::Progress(0, 0), u"lines 0%"_s);
}

/// The shown window, with an entry whose minimum is lowered so that fills stay small, and a scripted pump.
class Report : public ScriptedPumpTest
{
protected:
    void SetUp() override
    {
        ScriptedPumpTest::SetUp();
        form.SpinEdit1->SetMinValue(10);
        form.SpinEdit1->SetValue(N);
        ASSERT_TRUE(ShowActive(form));
    }

    void Press(TListBoxStyle style) { (style == lbStandard ? form.Button1 : form.Button2)->click(); }
    QStringList Lines() const { return form.Label1->text().split(u'\n'); }

    static constexpr int N = 200;
    TForm1 form;
};

struct StyleCase
{
    const char *name;
    TListBoxStyle style;
    QStringView listLine;
};

class ReportAfterAFill : public Report, public testing::WithParamInterface<StyleCase>
{
};

TEST_P(ReportAfterAFill, GivesTheRowsTheTimeAndWhatTheListHolds)
{
    Press(GetParam().style);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3) << form.Label1->text().toStdString();
    EXPECT_EQ(lines[0], u"201 rows"_s);
    EXPECT_TRUE(QRegularExpression(u"^\\d+(\\.\\d)? ms$"_s).match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(lines[2], GetParam().listLine);
    EXPECT_EQ(errors, QStringList());
}

// The standard list shares the data list's 201 ten-character lines: 4,020 bytes of text with 32 of room
// for a padded copy of the last, and 804 of offsets.
INSTANTIATE_TEST_SUITE_P(, ReportAfterAFill,
                         testing::Values(StyleCase{"Standard", lbStandard, u"list 2.8 KB"},
                                         StyleCase{"Virtual", lbVirtual, u"list 0 B"}),
                         [](const testing::TestParamInfo<StyleCase> &info) { return info.param.name; });

TEST_F(Report, FitsInThePanelBelowTheEntryAndHoldsTheLongestFigures)
{
    const QRect label = form.Label1->geometry();
    EXPECT_TRUE(form.Panel1->rect().contains(label)) << testing::PrintToString(label);
    EXPECT_GE(label.top(), form.SpinEdit1->geometry().bottom() + 1);
    const QString longest = TFillReport::Summary(1'000'001, 9'999ms, 999'900'000);
    form.Label1->setText(longest);
    const QFontMetrics metrics(form.Label1->TextFont());
    for (const QString &line : longest.split(u'\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), label.width()) << line.toStdString();
    EXPECT_LE(metrics.lineSpacing() * 3, label.height());
    // Nothing is cut off at the right: the label's last column of pixels is all background.
    const QImage image = form.Label1->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(image.pixel(image.width() - 1, y), image.pixel(image.width() - 1, 0)) << "ink at y = " << y;
}

TEST_F(Report, SaysTakenOverWhenANewerPressStartsAndThenShowsTheNewerFill)
{
    QString duringTakeOver;
    atPump[50] = [this] {
        form.SpinEdit1->SetValue(100);
        Press(lbVirtual);
    };
    atPump[60] = [&] { duringTakeOver = form.Label1->text(); };
    Press(lbStandard);
    EXPECT_EQ(duringTakeOver, u"taken over"_s);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"101 rows"_s);
    EXPECT_EQ(lines[2], u"list 0 B"_s);
}

TEST_F(Report, SaysStoppedWhenTheDataListIsReleasedDuringTheFill)
{
    Press(lbVirtual); // figures of an earlier fill, which must not stay
    atPump[pumps + 20] = [this] { EXPECT_TRUE(form.CloseQuery()); }; // as a log-off that is then cancelled
    Press(lbStandard);
    EXPECT_EQ(form.Label1->text(), u"stopped"_s);
}

struct FailureCase
{
    const char *name;
    std::function<void(TForm1 &, LineLimits &)> limit;
    QStringView message;
};

class ReportAfterAFailure : public Report, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ReportAfterAFailure, SaysFailedAndShowsNoFigures)
{
    Press(lbVirtual);
    LineLimits limits;
    GetParam().limit(form, limits);
    Press(lbStandard);
    EXPECT_EQ(form.Label1->text(), u"failed"_s);
    EXPECT_EQ(errors, QStringList{GetParam().message.toString()});
}

INSTANTIATE_TEST_SUITE_P(, ReportAfterAFailure,
                         testing::Values(FailureCase{"ListRefusesARow",
                                                     [](TForm1 &form, LineLimits &limits) {
                                                         limits.Limit(form.ListBox1->Items().LinesForTests(), 50);
                                                     },
                                                     u"The line cannot be inserted"},
                                         FailureCase{"MemoryRunsOutInTheGeneration",
                                                     [](TForm1 &form, LineLimits &limits) {
                                                         limits.Limit(form.TextDataList()->Lines(), 20);
                                                     },
                                                     u"Out of memory"}),
                         [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

TEST_F(Report, ShowsNoProgressForAShortGeneration)
{
    QStringList seen;
    Application->ProcessMessagesForTests = [&] {
        QCoreApplication::processEvents();
        seen << form.Label1->text();
    };
    Press(lbStandard);
    EXPECT_FALSE(seen.join(u'|').contains(u"lines")) << seen.join(u'|').toStdString();
}

// A long generation's progress shows only when the report's timer fires: never early, first once 200 ms
// have gone by and then at most ten times a second. It rises with the lines made, and the figures replace
// it. Told by the timer's firings, not by a clock, which a busy machine moves.
TEST(ReportTimer, ShowsTheProgressOfALongGenerationAtItsTimersFirings)
{
    TLabel label;
    TFillReport report(label);
    QTimer *const timer = report.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    QStringList shown; // the label's text after each firing, once the report has handled it
    QObject::connect(timer, &QTimer::timeout, [&] { shown << label.text(); });

    report.FillStarted(1001);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer) << "a coarse timer may fire early";
    EXPECT_GE(timer->interval(), 200);
    EXPECT_EQ(label.text(), QString()) << "no progress before the timer fires";
    for (const int made : {100, 400, 700, 1001}) {
        report.FillProgress(made);
        const qsizetype firings = shown.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > firings; }, 10'000));
        EXPECT_EQ(shown.last(), TFillReport::Progress(made, 1001));
        EXPECT_GE(timer->interval(), 100) << "more than ten times a second";
    }
    report.FillShown(1001, 0);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(label.text().section(u'\n', 0, 0), TFillReport::Summary(1001, {}, 0).section(u'\n', 0, 0))
        << "the figures replace the progress";
}

} // namespace
