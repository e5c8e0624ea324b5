// SPDX-License-Identifier: MIT
#pragma once

#include <fill/fillevents.h>
#include <widgets/announcement.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class TLabel;

/// Tells in a label what the last fill cost: the rows the list shows, the time from the press to the
/// hand-over, and the memory the list holds for its rows. While a long generation runs it shows how far
/// it has come instead. It shows the fills' events as they come and keeps no count of fills: the filler
/// tells only the newest fill's outcome, so figures always belong to a fill that finished. Each outcome is
/// also told to a screen reader, which does not read a label that changes away from the focus; the
/// progress and a fill that a newer one took over are not.
class TFillReport : public QObject, public IFillEvents
{
    Q_OBJECT

public:
    explicit TFillReport(TLabel &label);

    void FillStarted(int lines) override;
    void FillProgress(int made) override { FLinesMade = made; }
    void FillSuperseded() override;
    void FillShown(int rows, qsizetype rowBytes) override;
    void FillStopped() override;
    void FillFailed() override;

    /// The label's text for a fill that showed `rows` rows after `elapsed`, its list holding `listBytes`.
    static QString Summary(int rows, std::chrono::nanoseconds elapsed, qsizetype listBytes);
    /// The label's text while `made` of `total` lines are made.
    static QString Progress(int made, int total);

private:
    /// Shows `text` in place of the progress, which stops, and tells it to a screen reader.
    void Finish(const QString &text);
    void ShowProgress();

    TLabel &FLabel;
    TAnnouncement &FAnnouncement; // a child of the label
    QTimer FProgressTimer{this}; // the report's child, where a test finds it
    QElapsedTimer FSincePress;
    int FLinesToMake = 0;
    int FLinesMade = 0;
};
