// SPDX-License-Identifier: MIT
#pragma once

#include <core/eventpump.h>
#include <core/memoryreserve.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QMessageBox;
class TForm;

/// The program's application object: starts the toolkit, creates the forms and runs the event loop.
/// It pumps events for long work, and reports the errors that escape event handlers.
class TApplication final : public IEventPump
{
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    /// Starts the toolkit. Forms are laid out in pixels for 96 dots per inch, and drawn at the desktop's
    /// scale: the whole window is enlarged by it, and the style measures as at 96 dots per inch. It also readies, while memory is plentiful, what
    /// reporting an error needs once memory has run out: a reserve of address space, and the toolkit's
    /// helper threads, which it could not start then (see PrepareHelperThreads).
    void Initialize();

    /// Whether the main form, not a hidden application window, carries the task-bar button.
    /// Every top-level window has its own on the desktops we run on, so this is only remembered.
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool value) { FMainFormOnTaskBar = value; }

    /// Creates a form of class T and stores it in `reference`. The first form created becomes the main
    /// form. The application owns its forms.
    template <class T>
    void CreateForm(T *&reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        Adopt(std::move(form));
    }

    TForm *MainForm() const { return FMainForm; }

    /// Shows the main form and runs the event loop until the main form closes.
    void Run();

    /// Handles the window events waiting in the queue and returns without waiting. Long work calls this
    /// often, so it asks the toolkit only about once a millisecond and returns at once in between.
    void ProcessMessages() override;

    /// Runs instead of ProcessMessages' own work, when set: tests script what happens at each pump.
    std::function<void()> OnProcessMessages;

    /// Reports an error that escaped an event handler: passes its message to OnException, or, when that
    /// is not set, shows it in a message box. The event loop then goes on. The memory reserve is given
    /// back first, so that the report finds room when memory has run out. When the message box cannot be
    /// shown, or another report is showing, the message goes to standard error in one line instead.
    void HandleException(std::exception_ptr error) noexcept;

    /// Like HandleException, but once the current event has been handled; for errors met while painting.
    /// Only one such report waits at a time; errors met meanwhile go to standard error.
    void HandleExceptionLater(std::exception_ptr error) noexcept;

    /// Receives the messages of errors instead of the message box, when set.
    std::function<void(const QString &message)> OnException;

    /// Sounds the alert for refused input, or calls OnBeep instead when that is set.
    void Beep();
    std::function<void()> OnBeep;

    /// The message that the error handler shows for `error`.
    static QString MessageOf(std::exception_ptr error);

private:
    using Clock = std::chrono::steady_clock;

    void Adopt(std::unique_ptr<TForm> form);
    void ShowMessage(const QString &message);
    /// Makes the message box ahead of need, so that showing it later asks for little memory.
    void PrepareMessageBox();
    /// Writes `error`'s message to standard error in one line, without asking for memory.
    void WriteStandardError(std::exception_ptr error) const noexcept;

    int &FArgc;
    char **FArgv;
    std::unique_ptr<QApplication> FApp;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm *FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;

    TMemoryReserve FReserve;
    QPointer<QMessageBox> FMessageBox;
    bool FShowingMessage = false;
    bool FReportWaiting = false;
    // Written to standard error when even a message cannot be made: encoded while memory is plentiful.
    QByteArray FProgramName;
    QByteArray FOutOfMemoryText;

    // The event pump reads the clock only every FCallsPerClockRead calls, a number it keeps aimed at
    // one reading every few tens of microseconds, since a reading costs more than a call does; the
    // calls in between are counted off by IEventPump::Pump without calling in.
    int FCallsPerClockRead = 1;
    Clock::time_point FLastClockRead;
    Clock::time_point FLastPump;
};

/// The one application object, set while it exists.
extern TApplication *Application;

/// Runs an event handler. An error that escapes it goes to the application's error handler, and the
/// event loop goes on, as it does for every handler in the program.
template <class Handler>
void Dispatch(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}
