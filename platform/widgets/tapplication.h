// SPDX-License-Identifier: MIT
#pragma once

#include <core/eventpump.h>
#include <core/pumpthrottle.h>
#include <widgets/errorreport.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QApplication;
class TForm;

/// The program's application object: starts the toolkit, creates the forms and runs the event loop until
/// the main form closes. It pumps events for long work, and owns the report of the errors that escape
/// event handlers (TErrorReport).
class TApplication final : public IEventPump
{
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    /// Starts the toolkit. Forms are laid out in pixels for 96 dots per inch, and drawn at the desktop's
    /// scale: the whole window is enlarged by it, and the style measures as at 96 dots per inch. It also
    /// readies, while memory is plentiful, the error report's reserve of address space.
    ///
    /// `toolkitThreads` are the threads that the toolkit starts for itself on its platform besides its
    /// pool's (see ToolkitThreads). Where the system lets the program start fewer threads than those and
    /// one for the pool, the toolkit would wait for good; then it is not started, and Initialize returns
    /// why, in one line. It returns an empty text once the toolkit runs.
    [[nodiscard]] QString Initialize(int toolkitThreads = 0);

    /// Readies what reporting an error needs once memory has run out and the window does not need in
    /// order to appear: the toolkit's thread pool, which could not start its threads then (see
    /// PrepareToolkitPool), and the error report's message box; then gives the heap's freed start-up
    /// pages back. Run calls it once the main form is up; a program that never calls Run calls it after
    /// Initialize. Returns why, in one line, when the pool could start no thread, else an empty text.
    [[nodiscard]] QString FinishStarting();

    /// Runs `work` in the event loop's first turn after Run has shown the main form, before
    /// FinishStarting: for what the window need not wait for, such as its icon.
    void WhenShown(std::function<void()> work);

    /// Whether the main form, not a hidden application window, carries the task-bar button.
    /// Every top-level window has its own on the desktops we run on, so this is only remembered.
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool value) { FMainFormOnTaskBar = value; }

    /// Creates a form of class T and stores it in `reference`. The first form created becomes the main
    /// form, whose closing ends the event loop. The application owns its forms.
    template <class T>
    void CreateForm(T *&reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        Adopt(std::move(form));
    }

    TForm *MainForm() const { return FMainForm; }

    /// Shows the main form and runs the event loop until the main form closes. Returns the program's exit
    /// code: 0, or 1 when FinishStarting failed, which it says on standard error.
    int Run();

    /// Handles the window events waiting in the queue and returns without waiting. Long work calls this
    /// often, so it asks the toolkit only about once a millisecond and returns at once in between
    /// (TPumpThrottle).
    void ProcessMessages() override;

    /// Runs instead of ProcessMessages' own work, when set: tests script what happens at each pump.
    std::function<void()> OnProcessMessages;

private:
    static QString TooFewThreads(int needed, int startable);
    void Adopt(std::unique_ptr<TForm> form);
    static void ReleaseStartupMemory();

    TErrorReport FErrorReport;
    int &FArgc;
    char **FArgv;
    std::unique_ptr<QApplication> FApp;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm *FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;
    int FToolkitThreads = 0;
    int FPoolThreads = 0;
    std::vector<std::function<void()>> FWhenShown;
    TPumpThrottle FThrottle;
};

/// The one application object, set while it exists.
extern TApplication *Application;
