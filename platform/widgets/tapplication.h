// SPDX-License-Identifier: MIT
#pragma once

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
class TApplication final : public TThrottledPump
{
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    /// Starts the toolkit (StartToolkit), with what escapes an event's handling reported by the error
    /// report. It also readies, while memory is plentiful, what reporting an error needs once memory has
    /// run out: the error report's reserve of address space. Returns why the toolkit could not start, in
    /// one line, or an empty text once it runs.
    [[nodiscard]] QString Initialize();

    /// Creates a form of class T and stores it in `reference`. The first form created becomes the main
    /// form, whose closing ends the event loop. The application owns its forms.
    template <class T>
    void CreateForm(T *&reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        Adopt(std::move(form));
    }

    /// Shows the main form and runs the event loop until the main form closes.
    void Run();

private:
    /// Takes the error report's reserve back, if a report used it, and has the toolkit handle the
    /// events waiting: what the pump does about once a millisecond (TThrottledPump).
    void AskToolkit() override;
    void Adopt(std::unique_ptr<TForm> form);
    static void ReleaseStartupMemory();

    TErrorReport FErrorReport;
    int &FArgc;
    char **FArgv;
    std::unique_ptr<QApplication> FApp;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm *FMainForm = nullptr;
};

/// The one application object, set while it exists.
extern TApplication *Application;
