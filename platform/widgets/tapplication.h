// SPDX-License-Identifier: MIT
#pragma once

#include <core/eventpump.h>
#include <widgets/errorreport.h>
#include <toolkit/toolkitstart.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QApplication;
class TForm;

/// The program's application object: starts the toolkit, creates the forms and runs the event loop until
/// the main form closes. It pumps events for long work, and owns the report of the errors that escape
/// event handlers (TErrorReport).
class TApplication final : public TEventPump
{
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    /// Starts the toolkit (StartToolkit), with what escapes an event's handling reported by the error
    /// report, which also makes room for painting around each event that may paint. It also readies, while
    /// memory is plentiful, what reporting an error needs once memory has run out: the error report's
    /// reserves of address space. Returns why the toolkit could not start, in one line, or an empty text
    /// once it runs.
    [[nodiscard]] QString Initialize();

    /// Readies what reporting an error needs once memory has run out and the window does not need in
    /// order to appear: the toolkit's thread pool, which could not start its threads then
    /// (StartToolkitPool), and the error report's message box; then gives the heap's freed start-up
    /// pages back. Run calls it once the main form is up; a program that never calls Run calls it after
    /// Initialize. Returns why, in one line, when the pool could start no thread, else an empty text.
    [[nodiscard]] QString FinishStarting();

    /// Runs `work` in the event loop's first turn after Run has shown the main form, before
    /// FinishStarting: for what the window need not wait for, such as its icon.
    void WhenShown(std::function<void()> work);

    /// Creates a form of class T and stores it in `reference`. The first form created becomes the main
    /// form, whose closing ends the event loop. The application owns its forms.
    template <class T>
    void CreateForm(T *&reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        Adopt(std::move(form));
    }

    /// Shows the main form and runs the event loop until the main form closes. Returns the program's exit
    /// code: 0, or 1 when FinishStarting failed, which it says on standard error.
    int Run();

private:
    /// Takes the error report's reserve back, if a report used it, and has the toolkit handle the
    /// events waiting: what the pump does every TEventPump::kInterval.
    void AskToolkit() override;
    void Adopt(std::unique_ptr<TForm> form);
    static void ReleaseStartupMemory();

    TErrorReport FErrorReport;
    int &FArgc;
    char **FArgv;
    std::unique_ptr<QApplication> FApp;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm *FMainForm = nullptr;
    TToolkitStart FToolkit; // what starting the toolkit left for later, its pool's threads
    std::vector<std::function<void()>> FWhenShown;
};

/// The one application object, set while it exists.
extern TApplication *Application;
