// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <core/errors.h>
#include <widgets/accessiblefactory.h>
#include <widgets/tform.h>

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

TApplication *Application = nullptr;

namespace {

// The event pump asks the toolkit about once in this time; input then waits no longer than a few of them.
constexpr auto kPumpInterval = 1ms;
// It reads the clock about once in this window, so that reading it costs next to nothing a call.
constexpr auto kClockReadsAtLeast = 20us;
constexpr auto kClockReadsAtMost = 80us;
constexpr int kMaxCallsPerClockRead = 4096;

// Address space held back for reporting that memory ran out: room for the message box with its window,
// its text and its painting, and for the window's repainting after it, with a wide margin.
constexpr std::size_t kReserveBytes = 16 << 20;

// The toolkit's pool of helper threads, which splits large fills and image scaling across threads. The
// window paints little, so a few threads do, on small stacks.
constexpr int kMaxHelperThreads = 4;
constexpr uint kHelperStackBytes = 512 << 10;

/// The toolkit's application object, which reports what escapes the handling of an event instead of
/// letting it end the program: a std::bad_alloc from inside the toolkit, such as while painting.
class TToolkitApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            Application->HandleExceptionLater(std::current_exception());
            return false;
        }
    }
};

/// Starts every thread of the toolkit's helper pool now and keeps them for good. When the process
/// cannot start a thread, as when its address space is used up, Qt 6.4's pool queues the work for a
/// thread that never runs, and the painting that waits for it hangs. Started ahead, its threads are
/// only ever reused.
void PrepareHelperThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kMaxHelperThreads));
    pool->setStackSize(kHelperStackBytes);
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

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : FArgc(argc)
    , FArgv(argv)
    , FReserve(kReserveBytes)
{
    Q_ASSERT(!Application);
    Application = this;
}

TApplication::~TApplication()
{
    FForms.clear();
    FApp.reset();
    Application = nullptr;
}

void TApplication::Initialize()
{
    // Forms are laid out in pixels for 96 dots per inch and drawn at the desktop's scale, as the desktop
    // shows a program that says nothing about resolution: the toolkit scales every window by the screen's
    // factor (from Xft.dpi under X, the output's scale under Wayland, times QT_SCALE_FACTOR), exactly,
    // so that 150 % draws the designed layout half as large again and not at 100 % or 200 %. Fonts and
    // the style's measures are taken at 96 dots per inch in those scaled pixels, so that scroll bars and
    // arrow buttons keep their designed share of controls whose sizes are fixed.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    FApp = std::make_unique<TToolkitApplication>(FArgc, FArgv);
    FApp->setQuitOnLastWindowClosed(false); // the main form ends the program, see TForm::closeEvent
    InstallAccessibleFactory();
    // A session save, a checkpoint or the one before a log-off, is not answered here: the program keeps
    // no state to save, and its data list lives until the window closes. A log-off that goes ahead closes
    // the window as the close box does (Qt turns the session manager's "die" into a quit, which closes
    // every window), so the close question is asked then, once.

    PrepareHelperThreads();
    FProgramName = QCoreApplication::applicationName().toLocal8Bit();
    FOutOfMemoryText = ErrorText::OutOfMemory().toUtf8();
    FReserve.Acquire();
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    if (!FMainForm)
        FMainForm = form.get();
    FForms.push_back(std::move(form));
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->Show();
    QTimer::singleShot(0, FApp.get(), [this] { PrepareMessageBox(); });
    QApplication::exec();
}

void TApplication::ProcessMessages()
{
    if (OnProcessMessages) {
        OnProcessMessages();
        return;
    }
    if (TakeSkippedCall())
        return;
    const Clock::time_point now = Clock::now();
    const Clock::duration sinceRead = now - FLastClockRead;
    if (sinceRead < kClockReadsAtLeast && FCallsPerClockRead < kMaxCallsPerClockRead)
        FCallsPerClockRead *= 2;
    else if (sinceRead > kClockReadsAtMost && FCallsPerClockRead > 1)
        FCallsPerClockRead /= 2;
    FLastClockRead = now;
    if (now - FLastPump >= kPumpInterval) {
        FReserve.Acquire(); // taken back once there is room again, as after a fill that ran out of memory
        QCoreApplication::processEvents();
        FLastPump = FLastClockRead = Clock::now();
    }
    // Long work's Pump counts these calls off inline; none when the events just handled set a script.
    SkipCalls(OnProcessMessages ? 0 : FCallsPerClockRead - 1);
}

QString TApplication::MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::bad_alloc &) {
        return ErrorText::OutOfMemory();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("不明なエラーが発生しました");
    }
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    FReserve.Release(); // room for the report, when memory has run out
    try {
        const QString message = MessageOf(error);
        if (OnException)
            OnException(message);
        else if (FShowingMessage)
            WriteStandardError(error);
        else
            ShowMessage(message);
    } catch (...) {
        WriteStandardError(error);
    }
}

void TApplication::HandleExceptionLater(std::exception_ptr error) noexcept
{
    FReserve.Release();
    if (FReportWaiting) {
        WriteStandardError(error);
        return;
    }
    try {
        QMetaObject::invokeMethod(
            FApp.get(),
            [this, error] {
                FReportWaiting = false;
                HandleException(error);
            },
            Qt::QueuedConnection);
        FReportWaiting = true;
    } catch (...) {
        WriteStandardError(error);
    }
}

void TApplication::PrepareMessageBox()
{
    if (FMessageBox || !FMainForm)
        return;
    // Its icon, looked up in the icon theme, and its style and font are settled now.
    auto *box = new QMessageBox(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok, FMainForm);
    box->ensurePolished();
    FMessageBox = box;
}

void TApplication::ShowMessage(const QString &message)
{
    FShowingMessage = true;
    const auto done = qScopeGuard([this] { FShowingMessage = false; });
    const QString title = QGuiApplication::applicationDisplayName();
    if (!FMessageBox) {
        QWidget *parent = FMainForm && FMainForm->isVisible() ? FMainForm : nullptr;
        QMessageBox::critical(parent, title, message);
        return;
    }
    try {
        FMessageBox->setWindowTitle(title);
        FMessageBox->setText(message);
        FMessageBox->exec();
    } catch (...) {
        if (FMessageBox)
            FMessageBox->hide();
        throw;
    }
}

void TApplication::WriteStandardError(std::exception_ptr error) const noexcept
{
    // Texts that exist already: an Exception carries its message encoded, and the out-of-memory text was
    // encoded at start-up.
    const char *text = "an unknown error occurred";
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        text = e.what();
    } catch (const std::bad_alloc &) {
        text = FOutOfMemoryText.isEmpty() ? "out of memory" : FOutOfMemoryText.constData();
    } catch (const std::exception &e) {
        text = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "%s: %s\n", FProgramName.isEmpty() ? "listfill" : FProgramName.constData(), text);
}

void TApplication::Beep()
{
    if (OnBeep)
        OnBeep();
    else
        QApplication::beep();
}
