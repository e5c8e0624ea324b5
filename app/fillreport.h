#pragma once

#include "listfiller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QLabel;

/// Tells in a label what the last fill cost: the rows the list shows, the time from the press to the
/// hand-over, and the memory the list holds for its rows. While a long generation runs it shows how far
/// it has come instead. Only the newest fill writes to the label, so figures always belong to a fill
/// that finished.
class TFillReport : public QObject
{
    Q_OBJECT

public:
    /// `linesMade` tells how many lines the running generation has made so far.
    TFillReport(QLabel &label, std::function<int()> linesMade);

    /// A fill starts, and takes over from any that still runs; returns the fill's ticket.
    quint64 Begin();
    /// The running generation is to make `lines` lines.
    void Generating(int lines) { FLinesToMake = lines; }
    /// Fill `fill` ended with `result`; when it is shown, the list shows `rows` rows held in `listBytes`.
    void End(quint64 fill, TFillResult result, int rows, qsizetype listBytes);
    /// Fill `fill` failed with an error.
    void Failed(quint64 fill);

    /// The label's text for a fill that showed `rows` rows after `elapsed`, its list holding `listBytes`.
    static QString Summary(int rows, std::chrono::nanoseconds elapsed, qsizetype listBytes);
    /// The label's text while `made` of `total` lines are made.
    static QString Progress(int made, int total);

private:
    bool Finish(quint64 fill);
    void ShowProgress();

    QLabel &FLabel;
    std::function<int()> FLinesMade;
    QTimer FProgressTimer;
    QElapsedTimer FSincePress;
    quint64 FNewest = 0;
    int FRunning = 0;
    int FLinesToMake = 0;
};
