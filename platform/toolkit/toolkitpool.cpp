// SPDX-License-Identifier: MIT
#include <toolkit/toolkitpool.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The window paints little, so the pool's thread does, on a small stack.
constexpr uint kPoolStackBytes = 512 << 10;
// A thread starts in well under a millisecond; one that has not started in this time never will, as
// when the system refused it, and Qt only warned.
constexpr auto kStartWait = 2s;
// Large enough for the toolkit to split each of the probe's steps into pieces, as it does a large
// window's; the image is freed at once.
constexpr int kProbeSide = 512;

constexpr const char kNoGuiPool[] = "QT_NO_GUI_THREADPOOL";

// This process's threads by their ids, in order. Empty where /proc cannot be read.
std::vector<int> ThreadIds()
{
    std::vector<int> ids;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.push_back(task.toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// What the toolkit splits across threads: a translucent, antialiased fill of an image that is not
// premultiplied (its generic blending), a smooth scaling and a generic format conversion.
void PaintAsTheToolkitSplits()
{
    QImage image(kProbeSide, kProbeSide, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0.5, 0.5, kProbeSide - 1, kProbeSide - 1), QColor(10, 20, 30, 128));
    }
    const QImage scaled = image.scaled(kProbeSide / 2, kProbeSide / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage converted = image.convertToFormat(QImage::Format_RGB888);
    Q_UNUSED(scaled);
    Q_UNUSED(converted);
}

// The id of the global pool's thread that runs a task now, or 0 when none started in time.
int GlobalPoolThread()
{
    struct Answer
    {
        QSemaphore ran;
        int id = 0;
    };
    const auto answer = std::make_shared<Answer>();
    QThreadPool::globalInstance()->start([answer] {
        answer->id = int(gettid());
        answer->ran.release();
    });
    return answer->ran.tryAcquire(1, int(std::chrono::milliseconds(kStartWait).count())) ? answer->id : 0;
}

} // namespace

void PaintOnCallingThread()
{
    // Any value, even empty, turns the toolkit's own pool off where it reads this; a user's is kept.
    if (!qEnvironmentVariableIsSet(kNoGuiPool))
        qputenv(kNoGuiPool, "1");
}

TPaintingThreads PrepareToolkitPool()
{
    // One thread, kept, on a small stack: set before anything of the toolkit's starts one there.
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setStackSize(kPoolStackBytes);
    pool->setExpiryTimeout(-1);
    const std::vector<int> before = ThreadIds();
    PaintAsTheToolkitSplits();
    const std::vector<int> after = ThreadIds();
    std::vector<int> appeared;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(appeared));
    // Nothing else of the program's starts a thread while the calling thread paints; where the threads
    // cannot be counted, the global pool's thread is started as though painting needed it.
    if (appeared.empty() && !after.empty())
        return TPaintingThreads::None;
    const int id = GlobalPoolThread();
    if (id == 0)
        return TPaintingThreads::NotStarted;
    if (after.empty() || std::binary_search(appeared.begin(), appeared.end(), id))
        return TPaintingThreads::GlobalPool;
    return TPaintingThreads::OtherPool;
}
