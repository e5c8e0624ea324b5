// SPDX-License-Identifier: MIT
#include <widgets/toolkitpool.h>

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {
// The window paints little, so a few threads do, on small stacks.
constexpr int kMaxPoolThreads = 4;
constexpr uint kPoolStackBytes = 512 << 10;
} // namespace

void PrepareToolkitPool()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kMaxPoolThreads));
    pool->setStackSize(kPoolStackBytes);
    pool->setExpiryTimeout(-1);
    // Every task waits until all have started, so each one needs a thread of its own.
    struct Gate
    {
        QSemaphore started, go, done;
    };
    const auto gate = std::make_shared<Gate>();
    const int count = pool->maxThreadCount();
    for (int i = 0; i < count; ++i) {
        pool->start([gate] {
            gate->started.release();
            gate->go.acquire();
            gate->done.release();
        });
    }
    gate->started.acquire(count);
    gate->go.release(count);
    gate->done.acquire(count);
}
