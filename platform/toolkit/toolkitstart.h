// SPDX-License-Identifier: MIT
#pragma once

#include <toolkit/fontwarmup.h>

#include <QString>

#include <exception>
#include <memory>

class QApplication;

/// What starting the toolkit gave: its running application object, or the one line that tells why it
/// could not start.
struct TToolkitStart
{
    std::unique_ptr<QApplication> Application; // null when the toolkit could not start
    QString Refusal; // why, when it could not; for standard error, after the program's name
    int ToolkitThreads = 0; // the threads it starts for itself on its platform (ToolkitThreads)
    int PoolThreads = 0; // those that the system leaves for its pool, which StartToolkitPool starts
    std::unique_ptr<TFontWarmUp> Fonts{}; // the font configuration's reading, ended by StartToolkitPool
};

/// What is told of an exception that escapes the handling of an event, such as a std::bad_alloc while
/// painting, instead of its ending the program.
using TEscapedException = void (*)(std::exception_ptr error) noexcept;

/// Starts the toolkit (Qt 6.4) on the command line's `argc` and `argv`, from which it takes its own
/// options, in this order:
/// - the check that it can open a window where it is asked to (PrepareDisplay), since it aborts on a
///   display that it cannot open;
/// - the room for the threads it starts for itself there and for its pool, counted before it starts one,
///   since it waits for good on a thread that could not start (ToolkitThreads, StartableThreads);
/// - the scale at which windows are drawn;
/// - the application object itself, which hands what escapes an event's handling to `escaped`, while
///   the font configuration is read on a thread of its own where one is to spare (TFontWarmUp), which
///   nothing waits for: the toolkit, where it needs the configuration before it is read, reads it too.
/// Its thread pool is left to StartToolkitPool, once the window has appeared.
TToolkitStart StartToolkit(int &argc, char **argv, TEscapedException escaped);

/// Starts the toolkit's thread pool (PrepareToolkitPool) with the threads that StartToolkit left it, while
/// memory and threads are still plentiful: before any input is handled. The font configuration's thread
/// has ended first, long done by then, so that the pool finds the room it was counted. Returns why the
/// pool could start no thread, in one line, for then the toolkit cannot paint; else an empty text.
QString StartToolkitPool(TToolkitStart &toolkit);
