// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <core/threadprobe.h>
#include <widgets/accessiblefactory.h>
#include <widgets/refusedthread.h>
#include <widgets/tform.h>
#include <widgets/toolkitpool.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

TApplication *Application = nullptr;

namespace {

// Whether the toolkit may paint while it handles an event of `type`: a window's repainting, and input,
// which repaints the control it reaches at once (a pressed button, the entry's text cursor).
bool MayPaint(QEvent::Type type)
{
    switch (type) {
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut: return true;
    default: return false;
    }
}

/// The toolkit's application object, which reports what escapes the handling of an event instead of
/// letting it end the program: a std::bad_alloc from inside the toolkit, such as while painting.
class TToolkitApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        TErrorReport *const report = MayPaint(event->type()) ? ErrorReport : nullptr;
        if (report)
            report->MakeRoomForPainting();
        try {
            const bool handled = QApplication::notify(receiver, event);
            if (report)
                report->TakeBackRoomForPainting();
            return handled;
        } catch (...) {
            HandleExceptionLater(std::current_exception());
            return false;
        }
    }
};

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : FArgc(argc)
    , FArgv(argv)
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

QString TApplication::Initialize(int toolkitThreads)
{
    // Counted before the toolkit starts a thread of its own: it waits for good on one that could not
    // start. Its pool takes what is left, and our page helpers, which start later, what the pool leaves.
    const int needed = toolkitThreads + 1;
    const int startable = StartableThreads(toolkitThreads + kMostToolkitPoolThreads);
    if (startable < needed)
        return TooFewThreads(needed, startable);
    EndOnRefusedToolkitThread(); // where another process has taken the room counted meanwhile
    // Forms are laid out in pixels for 96 dots per inch and drawn at the desktop's scale, as the desktop
    // shows a program that says nothing about resolution: the toolkit scales every window by the screen's
    // factor (from Xft.dpi under X, the output's scale under Wayland, times QT_SCALE_FACTOR), exactly,
    // so that 150 % draws the designed layout half as large again and not at 100 % or 200 %. Fonts and
    // the style's measures are taken at 96 dots per inch in those scaled pixels, so that scroll bars and
    // arrow buttons keep their designed share of controls whose sizes are fixed.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    FApp = std::make_unique<TToolkitApplication>(FArgc, FArgv);
    FApp->setQuitOnLastWindowClosed(false); // the main form's closing ends the program, see Adopt
    InstallAccessibleFactory();
    // A session save, a checkpoint or the one before a log-off, is not answered here: the program keeps
    // no state to save, and its data list lives until the window closes. A log-off that goes ahead closes
    // the window as the close box does (Qt turns the session manager's "die" into a quit, which closes
    // every window), so the close question is asked then, once.

    if (PrepareToolkitPool(startable - toolkitThreads) == 0)
        return TooFewThreads(needed, toolkitThreads);
    FErrorReport.Prepare();
    return {};
}

QString TApplication::TooFewThreads(int needed, int startable)
{
    return QStringLiteral("cannot start the %1 threads that Qt needs, as the system lets this program start "
                          "only %2 (see the limit on processes, ulimit -u)")
        .arg(needed)
        .arg(startable);
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    if (!FMainForm) {
        FMainForm = form.get();
        FErrorReport.SetWindow(FMainForm);
        QObject::connect(FMainForm, &TForm::Closed, FMainForm, [] { QCoreApplication::quit(); });
    }
    FForms.push_back(std::move(form));
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->Show();
    QTimer::singleShot(0, FApp.get(), [this] {
        FErrorReport.PrepareMessageBox();
        ReleaseStartupMemory();
    });
    QApplication::exec();
}

void TApplication::ReleaseStartupMemory()
{
#if defined(__GLIBC__)
    // Starting leaves the heap with freed pages among live blocks (the window icon's pixels, read and
    // sent to the X server, and the font set's parsing); the allocator keeps those resident until told.
    malloc_trim(0);
#endif
}

void TApplication::ProcessMessages()
{
    if (OnProcessMessages) {
        OnProcessMessages();
        return;
    }
    if (TakeSkippedCall())
        return;
    if (FThrottle.Due(TPumpThrottle::Clock::now())) {
        FErrorReport.TakeBackReserve();
        QCoreApplication::processEvents();
        FThrottle.Pumped(TPumpThrottle::Clock::now());
    }
    // Long work's Pump counts these calls off inline; none when the events just handled set a script.
    SkipCalls(OnProcessMessages ? 0 : FThrottle.CallsPerClockRead() - 1);
}
