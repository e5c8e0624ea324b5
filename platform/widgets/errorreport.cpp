// SPDX-License-Identifier: MIT
#include <widgets/errorreport.h>

#include <core/errors.h>

#include <listfill-config.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScopeGuard>

#include <cstdio>

TErrorReport *ErrorReport = nullptr;

namespace {
// Address space held back for reporting that memory ran out: room for the message box with its window,
// its text and its painting, and for the window's repainting after it, with a wide margin.
constexpr std::size_t kReserveBytes = 16 << 20;
// What painting the window may need at once beyond what it holds: its brushes' and its style's pixmaps,
// the spans of what it fills, and a margin. The window's backing store is held already.
constexpr std::size_t kPaintingBytes = 4 << 20;

// A message box whose window on the window system is made once and kept: dismissed, it is hidden, not
// closed, as closing a window destroys it there, and making it anew at the next report asks for memory
// (its icon's pixels, its buffers) that may not be there then, where the toolkit does not survive its lack.
class TKeptMessageBox final : public QMessageBox
{
public:
    explicit TKeptMessageBox(QWidget *parent)
        : QMessageBox(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok, parent)
    {
        // Its buttons end it through the box's own handler, which closes it; they end it here instead.
        if (auto *buttons = findChild<QDialogButtonBox *>()) {
            disconnect(buttons, &QDialogButtonBox::clicked, this, nullptr);
            connect(buttons, &QDialogButtonBox::clicked, this,
                    [this](QAbstractButton *button) { done(standardButton(button)); });
        }
    }

    // Ends exec by hiding the box, which keeps its window.
    void done(int result) override
    {
        setResult(result);
        hide();
    }

protected:
    // The window system's close button ends it the same way.
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        done(QMessageBox::Cancel);
    }
};

// Writes `error`'s message to standard error in one line, from texts that exist already: an Exception
// carries its message encoded, and the out-of-memory text was encoded at start-up.
void WriteLine(std::exception_ptr error, const QByteArray &programName, const QByteArray &outOfMemoryText) noexcept
{
    const char *text = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        text = e.what();
    } catch (const std::bad_alloc &) {
        text = outOfMemoryText.isEmpty() ? "out of memory" : outOfMemoryText.constData();
    } catch (const std::exception &e) {
        text = e.what();
    } catch (...) {
        text = "an unknown error occurred";
    }
    std::fprintf(stderr, "%s: %s\n", programName.isEmpty() ? LISTFILL_NAME : programName.constData(), text);
}
} // namespace

TErrorReport::TErrorReport()
    : FReserve(kReserveBytes)
    , FPaintingReserve(kPaintingBytes)
{
    Q_ASSERT(!ErrorReport);
    ErrorReport = this;
}

TErrorReport::~TErrorReport()
{
    ErrorReport = nullptr;
}

void TErrorReport::Prepare()
{
    FProgramName = QCoreApplication::applicationName().toLocal8Bit();
    FOutOfMemoryText = ErrorText::OutOfMemory().English.toUtf8();
    FReserve.Acquire();
    FPaintingReserve.Acquire();
    FPrepared = true;
}

void TErrorReport::TakeBackReserve() noexcept
{
    TakeBackRoomForPainting();
    if (!FReserve.Held() && TMemoryReserve::Room(kReserveBytes + kPaintingBytes))
        FReserve.Acquire();
}

void TErrorReport::MakeRoomForPainting() noexcept
{
    if (FPaintingReserve.Held() && !TMemoryReserve::Room(kPaintingBytes))
        FPaintingReserve.Release();
}

void TErrorReport::TakeBackRoomForPainting() noexcept
{
    if (!FPaintingReserve.Held() && FPrepared)
        FPaintingReserve.Acquire();
}

void TErrorReport::SetWindow(QWidget *window)
{
    FWindow = window;
}

QString TErrorReport::MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::bad_alloc &) {
        return ErrorText::OutOfMemory().Shown;
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return ErrorText::UnknownError().Shown;
    }
}

void TErrorReport::HandleException(std::exception_ptr error) noexcept
{
    FReserve.Release(); // room for the report, when memory has run out
    try {
        const QString message = MessageOf(error);
        if (ShowExceptionForTests)
            ShowExceptionForTests(message);
        else if (FShowingMessage)
            WriteStandardError(error);
        else
            ShowMessage(message);
    } catch (...) {
        WriteStandardError(error);
    }
}

void TErrorReport::HandleExceptionLater(std::exception_ptr error) noexcept
{
    FReserve.Release();
    if (FReportWaiting) {
        WriteStandardError(error);
        return;
    }
    try {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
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

void TErrorReport::PrepareMessageBox()
{
    if (FMessageBox || !FWindow)
        return;
    // Its icon, looked up in the icon theme, and its style and font are settled now; its window on the
    // window system is made at its first showing and kept.
    auto *box = new TKeptMessageBox(FWindow);
    box->ensurePolished();
    FMessageBox = box;
}

void TErrorReport::ShowMessage(const QString &message)
{
    FShowingMessage = true;
    const auto done = qScopeGuard([this] { FShowingMessage = false; });
    const QString title = QGuiApplication::applicationDisplayName();
    if (!FMessageBox) {
        QWidget *parent = FWindow && FWindow->isVisible() ? FWindow.data() : nullptr;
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

void TErrorReport::WriteStandardError(std::exception_ptr error) const noexcept
{
    WriteLine(error, FProgramName, FOutOfMemoryText);
}

void HandleException(std::exception_ptr error) noexcept
{
    if (ErrorReport)
        ErrorReport->HandleException(error);
    else
        WriteLine(error, QByteArray(), QByteArray());
}

void HandleExceptionLater(std::exception_ptr error) noexcept
{
    if (ErrorReport)
        ErrorReport->HandleExceptionLater(error);
    else
        WriteLine(error, QByteArray(), QByteArray());
}
