// SPDX-License-Identifier: MIT
#include "probes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdlib>
#include <malloc.h>

// Takes measurements from inside the running process. Memory figures come from the kernel's status
// file and the C heap's own counters, and one that cannot be had is returned as an empty optional,
// not as zero. The two QObject classes hook into event delivery: one filters a viewport's paints,
// the other posts events to itself and times their arrival. Both turn the event loop themselves
// while they wait.
double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

namespace {

// A field of /proc/self/status in bytes, such as "VmRSS" or "VmHWM".
std::optional<qint64> StatusBytes(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The colon makes the key match a whole field name and not the beginning of a longer one.
    const QByteArray key = field.toByteArray() + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith(key))
            continue;
        bool ok = false;
        // "VmRSS:    5120 kB" leaves "5120" here, which is returned as 5242880 bytes.
        const qint64 kilobytes = line.sliced(key.size()).trimmed().split(' ').first().toLongLong(&ok);
        if (ok)
            return kilobytes * 1024;
    }
    return std::nullopt;
}

bool ResetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Unbuffered, so that a refusal by the kernel shows in the result of write().
    return clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clearRefs.write("5") == 1;
}

} // namespace

void SettleHeap()
{
    malloc_trim(0);
}

bool TPeakMemory::Start()
{
    // Must come before the reading: free memory still resident would raise the baseline and hide
    // growth that reuses it.
    SettleHeap();
    FStartBytes = StatusBytes("VmRSS");
    if (!FStartBytes || !ResetPeak())
        FStartBytes.reset();
    return FStartBytes.has_value();
}

std::optional<qint64> TPeakMemory::Growth() const
{
    const std::optional<qint64> peak = StatusBytes("VmHWM");
    if (!FStartBytes || !peak)
        return std::nullopt;
    return *peak - *FStartBytes;
}

QString TPeakMemory::UnavailableReason()
{
    if (!StatusBytes("VmHWM"))
        return QStringLiteral("/proc/self/status has no VmHWM");
    if (!ResetPeak())
        return QStringLiteral("/proc/self/clear_refs cannot be written");
    return {};
}

namespace {

qint64 HeapFigure()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks that malloc maps directly are counted in hblkhd, not in uordblks.
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

} // namespace

std::optional<qint64> HeapBytesInUse()
{
    static const bool followsMalloc = [] {
        constexpr size_t kProbeBytes = 1 << 20;
        const qint64 before = HeapFigure();
        // The volatile pointer keeps the compiler from dropping the unused allocation.
        void *volatile block = std::malloc(kProbeBytes);
        const qint64 with = HeapFigure();
        std::free(block);
        return with - before >= qint64(kProbeBytes);
    }();
    if (!followsMalloc)
        return std::nullopt;
    return HeapFigure();
}

TPaintWatch::TPaintWatch(QWidget *viewport, std::function<bool()> hasRows)
    : FViewport(viewport)
    , FHasRows(std::move(hasRows))
{
    FViewport->installEventFilter(this);
}

TPaintWatch::~TPaintWatch()
{
    FViewport->removeEventFilter(this);
}

void TPaintWatch::WaitUntilPainted()
{
    // The filter sees the paint before the viewport draws; the drawing is over once processEvents returns.
    while (!FPainted)
        QCoreApplication::processEvents();
}

bool TPaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FViewport && event->type() == QEvent::Paint && FHasRows())
        FPainted = true;
    // False lets the paint go on to the viewport.
    return false;
}

namespace {
const QEvent::Type kProbeEvent = QEvent::Type(QEvent::registerEventType());
} // namespace

void TLoopProbe::Start()
{
    FRunning = true;
    FLongest = {};
    FTurns = 0;
    Post();
}

double TLoopProbe::Stop()
{
    const long turns = FTurns;
    // Without this last turn, a wait still under way would be missing from FLongest.
    while (FTurns == turns) // serve the event that is waiting
        QCoreApplication::processEvents();
    FRunning = false;
    QCoreApplication::removePostedEvents(this, kProbeEvent);
    return std::chrono::duration<double, std::milli>(FLongest).count();
}

void TLoopProbe::Post()
{
    FPostedAt = Clock::now();
    QCoreApplication::postEvent(this, new QEvent(kProbeEvent));
}

void TLoopProbe::customEvent(QEvent *event)
{
    if (event->type() != kProbeEvent || !FRunning)
        return;
    // Has to precede Post(), which overwrites FPostedAt.
    FLongest = std::max(FLongest, Clock::now() - FPostedAt);
    ++FTurns;
    Post();
}
