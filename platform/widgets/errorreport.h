// SPDX-License-Identifier: MIT
#pragma once

#include <core/memoryreserve.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QMessageBox;
class QWidget;

/// Reports the errors that escape event handlers, in a message box over the main window, and keeps
/// ready what a report needs once memory has run out: a reserve of address space, given back for the
/// report and taken back once there is room again, another for the toolkit's painting, the message box
/// made ahead of need and its window kept from one report to the next, and a line on standard error when
/// even that cannot be shown. The application
/// object owns the one report.
class TErrorReport final
{
public:
    TErrorReport();
    ~TErrorReport();
    TErrorReport(const TErrorReport &) = delete;
    TErrorReport &operator=(const TErrorReport &) = delete;

    /// Readies, once the toolkit has started and while memory is plentiful, the texts of the standard
    /// error fallback and the memory reserve.
    void Prepare();
    /// The window that message boxes belong to: the main form.
    void SetWindow(QWidget *window);
    /// Makes the message box ahead of need, so that showing it later asks for little memory.
    void PrepareMessageBox();
    /// Takes the memory reserves back where there is room again, as after a fill that ran out of memory:
    /// the report's only where room for painting is left after it.
    void TakeBackReserve() noexcept;

    /// The toolkit does not survive an allocation that fails while it paints (its raster engine draws
    /// with the null block), so room for painting is held back too, and made before the toolkit needs it:
    /// before each event that may paint, where there is not room enough without it, this gives it back.
    void MakeRoomForPainting() noexcept;
    /// Takes the room for painting back after such an event, where there is room for it again: what
    /// runs next, a fill started by the event, cannot then take it.
    void TakeBackRoomForPainting() noexcept;

    /// Reports an error that escaped an event handler: passes its message to ShowExceptionForTests, or, when that
    /// is not set, shows it in a message box. The event loop then goes on. The memory reserve is given
    /// back first, so that the report finds room when memory has run out. When the message box cannot be
    /// shown, or another report is showing, the message goes to standard error in one line instead.
    void HandleException(std::exception_ptr error) noexcept;

    /// Like HandleException, but once the current event has been handled; for errors met while painting.
    /// Only one such report waits at a time; errors met meanwhile go to standard error.
    void HandleExceptionLater(std::exception_ptr error) noexcept;

    /// Receives the messages of errors instead of the message box, when set.
    std::function<void(const QString &message)> ShowExceptionForTests;

    /// The message that the report shows for `error`.
    static QString MessageOf(std::exception_ptr error);

private:
    void ShowMessage(const QString &message);
    /// Writes `error`'s message to standard error in one line, without asking for memory.
    void WriteStandardError(std::exception_ptr error) const noexcept;

    TMemoryReserve FReserve;
    TMemoryReserve FPaintingReserve;
    bool FPrepared = false; // the reserves are taken only once Prepare has run
    QPointer<QWidget> FWindow;
    QPointer<QMessageBox> FMessageBox;
    bool FShowingMessage = false;
    bool FReportWaiting = false;
    // Written to standard error when even a message cannot be made: encoded while memory is plentiful.
    QByteArray FProgramName;
    QByteArray FOutOfMemoryText;
};

/// The one error report, set while the application object exists.
extern TErrorReport *ErrorReport;

/// Reports `error` through the error report (TErrorReport::HandleException), or on standard error when
/// there is none.
void HandleException(std::exception_ptr error) noexcept;
/// Reports `error` once the current event has been handled (TErrorReport::HandleExceptionLater).
void HandleExceptionLater(std::exception_ptr error) noexcept;

/// Runs an event handler. An error that escapes it goes to the error report, and the event loop goes
/// on, as it does for every handler in the program.
template <class Handler>
void Dispatch(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}
