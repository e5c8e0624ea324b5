// SPDX-License-Identifier: MIT
#pragma once

// What the benchmark measures with, besides the clock: memory, paints and the event loop's turns.

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

using Clock = std::chrono::steady_clock;

/// Milliseconds from `start` to now.
double MillisecondsSince(Clock::time_point start);

/// Leaves the C library's heap as a fresh process has it: the free memory given back and the freed
/// blocks merged. Otherwise the first larger allocation after a million small blocks were freed, as the
/// textbook way's lines are, merges them all first, and whatever is measured next pays for it.
void SettleHeap();

/// The process's peak resident memory, reset before a piece of work and read after it: the kernel's high
/// water mark (VmHWM), which writing 5 to /proc/self/clear_refs sets back to the resident size now.
class TPeakMemory
{
public:
    /// Gives free heap memory back to the system, notes the resident size and resets the peak to it.
    /// False when the peak cannot be reset here.
    bool Start();
    /// How far the peak rose above the resident size at Start(), in bytes.
    std::optional<qint64> Growth() const;

    /// Why peaks cannot be measured here, or an empty text when they can.
    static QString UnavailableReason();

private:
    std::optional<qint64> FStartBytes;
};

/// The bytes that the C library's heap has handed out and not taken back, its own bookkeeping included;
/// empty where the heap's own figures do not follow malloc, as under a sanitizer, which brings its own.
std::optional<qint64> HeapBytesInUse();

/// Watches a list's viewport and notes the first paint that happens while the list has rows.
class TPaintWatch final : public QObject
{
public:
    TPaintWatch(QWidget *viewport, std::function<bool()> hasRows);
    ~TPaintWatch() override;

    /// Turns the event loop until such a paint has happened and is over.
    void WaitUntilPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FViewport;
    std::function<bool()> FHasRows;
    bool FPainted = false;
};

/// Measures how long the event loop leaves work waiting: it posts an event, notes how late it is served,
/// posts the next one at once, and so on.
class TLoopProbe final : public QObject
{
public:
    /// Posts the first event.
    void Start();
    /// Serves the last event posted, stops, and returns the longest wait seen, in milliseconds.
    double Stop();
    /// How many events were served between Start and Stop.
    long Turns() const { return FTurns; }

protected:
    void customEvent(QEvent *event) override;

private:
    void Post();

    bool FRunning = false;
    Clock::time_point FPostedAt;
    Clock::duration FLongest{};
    long FTurns = 0;
};
