// SPDX-License-Identifier: MIT
#pragma once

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
/// - the application object itself, which hands what escapes an event's handling to `escaped`;
/// - its thread pool, started while memory and threads are plentiful (PrepareToolkitPool).
TToolkitStart StartToolkit(int &argc, char **argv, TEscapedException escaped);
