// SPDX-License-Identifier: MIT
#include <app/fillreport.h>

#include <widgets/tlabel.h>

#include <QLocale>

using namespace std::chrono_literals;

namespace {

// A generation shorter than this shows no progress; a longer one updates it this often.
constexpr auto kProgressAfter = 200ms;
constexpr auto kProgressEvery = 100ms;

// Figures are written as the user's locale writes numbers, with its digit grouping and decimal point. The
// C locale, which is no choice of language, groups none; there they are written as in English, whose words
// the label then uses, so that a million rows still reads 1,000,001.
QLocale Figures()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QString Bytes(qsizetype bytes)
{
    const QLocale figures = Figures();
    if (bytes < 1000)
        return QStringLiteral("%1 B").arg(figures.toString(bytes));
    if (bytes < 1'000'000)
        return QStringLiteral("%1 KB").arg(figures.toString(double(bytes) / 1e3, 'f', 1));
    if (bytes < 1'000'000'000)
        return QStringLiteral("%1 MB").arg(figures.toString(double(bytes) / 1e6, 'f', 1));
    return QStringLiteral("%1 GB").arg(figures.toString(double(bytes) / 1e9, 'f', 1));
}

QString Milliseconds(std::chrono::nanoseconds elapsed)
{
    // One decimal below ten milliseconds, none above; 9.96 ms is "10 ms", not "10.0 ms".
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    return QStringLiteral("%1 ms").arg(Figures().toString(ms, 'f', ms < 9.95 ? 1 : 0));
}

} // namespace

TFillReport::TFillReport(TLabel &label)
    : FLabel(label)
    , FAnnouncement(*new TAnnouncement(label))
{
    FProgressTimer.setTimerType(Qt::PreciseTimer); // never early, so that a short fill shows no progress
    connect(&FProgressTimer, &QTimer::timeout, this, &TFillReport::ShowProgress);
}

void TFillReport::FillStarted(int lines)
{
    FLinesToMake = lines;
    FLinesMade = 0;
    FAnnouncement.Cancel(); // an outcome not yet told belongs to a fill that this one follows
    FSincePress.start();
    FProgressTimer.start(kProgressAfter);
}

void TFillReport::FillSuperseded()
{
    FLabel.setText(tr("taken over"));
}

void TFillReport::FillShown(int rows, qsizetype rowBytes)
{
    const std::chrono::nanoseconds elapsed(FSincePress.nsecsElapsed());
    Finish(Summary(rows, elapsed, rowBytes));
}

void TFillReport::FillStopped()
{
    Finish(tr("stopped"));
}

void TFillReport::FillFailed()
{
    Finish(tr("failed"));
}

void TFillReport::Finish(const QString &text)
{
    FProgressTimer.stop();
    FLabel.setText(text);
    FAnnouncement.Tell(text);
}

void TFillReport::ShowProgress()
{
    FProgressTimer.setInterval(kProgressEvery);
    FLabel.setText(Progress(FLinesMade, FLinesToMake));
}

QString TFillReport::Summary(int rows, std::chrono::nanoseconds elapsed, qsizetype listBytes)
{
    return tr("%1 rows").arg(Figures().toString(rows)) + u'\n' + Milliseconds(elapsed) + u'\n'
           + tr("list %1").arg(Bytes(listBytes));
}

QString TFillReport::Progress(int made, int total)
{
    const int percent = total > 0 ? int(qint64(made) * 100 / total) : 0;
    return tr("lines %1%").arg(Figures().toString(percent));
}
