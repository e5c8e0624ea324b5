// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <widgets/accessiblefactory.h>
#include <widgets/tform.h>
#include <widgets/toolkitpool.h>

#include <QApplication>
#include <QTimer>

TApplication *Application = nullptr;

namespace {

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

void TApplication::Initialize()
{
    // No scaling of the window, and the style's measures taken at 96 dots per inch too, whatever the
    // screen says: otherwise a high-resolution screen widens scroll bars and arrow buttons inside
    // controls whose sizes are fixed in pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    FApp = std::make_unique<TToolkitApplication>(FArgc, FArgv);
    FApp->setQuitOnLastWindowClosed(false); // the main form's closing ends the program, see Adopt
    InstallAccessibleFactory();
    // A session save, a checkpoint or the one before a log-off, is not answered here: the program keeps
    // no state to save, and its data list lives until the window closes. A log-off that goes ahead closes
    // the window as the close box does (Qt turns the session manager's "die" into a quit, which closes
    // every window), so the close question is asked then, once.

    PrepareToolkitPool();
    FErrorReport.Prepare();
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
    QTimer::singleShot(0, FApp.get(), [this] { FErrorReport.PrepareMessageBox(); });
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
    if (FThrottle.Due(TPumpThrottle::Clock::now())) {
        FErrorReport.TakeBackReserve();
        QCoreApplication::processEvents();
        FThrottle.Pumped(TPumpThrottle::Clock::now());
    }
    // Long work's Pump counts these calls off inline; none when the events just handled set a script.
    SkipCalls(OnProcessMessages ? 0 : FThrottle.CallsPerClockRead() - 1);
}
