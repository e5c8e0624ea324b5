// SPDX-License-Identifier: MIT
#include <toolkit/toolkitpool.h>

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The window paints little, so its thread does, on a small stack.
constexpr uint kPoolStackBytes = 512 << 10;
// A thread starts in well under a millisecond; one that has not started in this time never will, as
// when the system refused it, and Qt only warned.
constexpr auto kStartWait = 2s;
} // namespace

int PrepareToolkitPool(int most)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int count = std::clamp(std::min(pool->maxThreadCount(), most), 0, kMostToolkitPoolThreads);
    if (count == 0)
        return 0;
    pool->setMaxThreadCount(count);
    pool->setStackSize(kPoolStackBytes);
    pool->setExpiryTimeout(-1);
    // Every task waits until all that could start have, so each one takes a thread of its own.
    struct Gate
    {
        QSemaphore started, go, done;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < count; ++i) {
        pool->start([gate] {
            gate->started.release();
            gate->go.acquire();
            gate->done.release();
        });
    }
    const QDeadlineTimer deadline(kStartWait);
    int started = 0;
    while (started < count && gate->started.tryAcquire(1, int(deadline.remainingTime())))
        ++started;
    // Also lets through a thread that starts after the deadline after all.
    gate->go.release(count);
    gate->done.acquire(started);
    return started;
}
