// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <widgets/accessiblefactory.h>
#include <widgets/tform.h>
#include <toolkit/toolkitstart.h>

#include <QApplication>
#include <QTimer>

#include <listfill-config.h>

#include <cstdio>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

TApplication *Application = nullptr;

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

QString TApplication::Initialize()
{
    TToolkitStart toolkit = StartToolkit(FArgc, FArgv, &HandleExceptionLater);
    if (!toolkit.Application)
        return toolkit.Refusal;
    FApp = std::move(toolkit.Application);
    FToolkit = std::move(toolkit);
    FApp->setQuitOnLastWindowClosed(false); // the main form's closing ends the program, see Adopt
    InstallAccessibleFactory();
    // A session save, a checkpoint or the one before a log-off, is not answered here: the program keeps
    // no state to save, and its data list lives until the window closes. A log-off that goes ahead closes
    // the window as the close box does (Qt turns the session manager's "die" into a quit, which closes
    // every window), so the close question is asked then, once.
    FErrorReport.Prepare();
    return {};
}

QString TApplication::FinishStarting()
{
    // The pool's threads are started here, after the window has appeared, but still before any input
    // is handled, so while memory and threads are as plentiful as they were at start.
    if (const QString refusal = StartToolkitPool(FToolkit); !refusal.isEmpty())
        return refusal;
    FErrorReport.PrepareMessageBox();
    ReleaseStartupMemory();
    return {};
}

void TApplication::WhenShown(std::function<void()> work)
{
    FWhenShown.push_back(std::move(work));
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

int TApplication::Run()
{
    if (!FMainForm)
        return 0;
    FMainForm->Show();
    // What the window does not need in order to appear waits for the event loop's first turn, which
    // sends the window system the window that Show made.
    QTimer::singleShot(0, FApp.get(), [this] {
        for (const std::function<void()> &work : std::exchange(FWhenShown, {}))
            work();
        if (const QString reason = FinishStarting(); !reason.isEmpty()) {
            std::fprintf(stderr, LISTFILL_NAME ": %s\n", qPrintable(reason));
            QCoreApplication::exit(1);
        }
    });
    return QApplication::exec();
}

void TApplication::ReleaseStartupMemory()
{
#if defined(__GLIBC__)
    // Starting leaves the heap with freed pages among live blocks (the window icon's pixels, read and
    // sent to the X server, and the font set's parsing); the allocator keeps those resident until told.
    malloc_trim(0);
#endif
}

void TApplication::AskToolkit()
{
    FErrorReport.TakeBackReserve();
    QCoreApplication::processEvents();
}
