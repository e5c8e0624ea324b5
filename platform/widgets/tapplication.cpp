// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <core/errors.h>
#include <widgets/accessiblefactory.h>
#include <widgets/tform.h>

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

using namespace std::chrono_literals;

TApplication *Application = nullptr;

namespace {

// The event pump asks the toolkit about once in this time; input then waits no longer than a few of them.
constexpr auto kPumpInterval = 1ms;
// It reads the clock about once in this window, so that reading it costs next to nothing a call.
constexpr auto kClockReadsAtLeast = 20us;
constexpr auto kClockReadsAtMost = 80us;
constexpr int kMaxCallsPerClockRead = 4096;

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
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
    FApp->setQuitOnLastWindowClosed(false); // the main form ends the program, see TForm::closeEvent
    InstallAccessibleFactory();
    // The session manager asks before a log-off or shut-down; Qt wants this answered directly.
    QObject::connect(
        FApp.get(), &QGuiApplication::commitDataRequest, FApp.get(),
        [this](QSessionManager &manager) {
            if (!QueryEndSession())
                manager.cancel();
        },
        Qt::DirectConnection);
}

bool TApplication::QueryEndSession()
{
    return !FMainForm || FMainForm->CloseQuery();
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

void TApplication::HandleException(std::exception_ptr error)
{
    const QString message = MessageOf(error);
    if (OnException) {
        OnException(message);
        return;
    }
    QWidget *parent = FMainForm && FMainForm->isVisible() ? FMainForm : nullptr;
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), message);
}

void TApplication::HandleExceptionLater(std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        FApp.get(), [this, error] { HandleException(error); }, Qt::QueuedConnection);
}

void TApplication::Beep()
{
    if (OnBeep)
        OnBeep();
    else
        QApplication::beep();
}
