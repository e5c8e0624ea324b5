// SPDX-License-Identifier: MIT
#pragma once

#include <toolkit/fontwarmup.h>
#include <toolkit/toolkitpool.h>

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
    TPaintingThreads Painting = TPaintingThreads::None; // where painting takes its threads, from StartToolkitPool
    std::unique_ptr<TFontWarmUp> Fonts{}; // the font configuration's reading, ended by StartToolkitPool
};

/// What is told of an exception that escapes the handling of an event, such as a std::bad_alloc while
/// painting, instead of its ending the program.
using TEscapedException = void (*)(std::exception_ptr error) noexcept;

/// What is called around the handling of an event during which the toolkit may paint: before it, to make
/// room for painting where there is too little, and after it, to take that room back where there is room
/// for it again. The toolkit does not survive an allocation that fails while it paints (its raster engine
/// draws with the null block), so room is made before it needs it. Null where nothing is to be done.
struct TPaintingRoom
{
    void (*Make)() noexcept = nullptr;
    void (*TakeBack)() noexcept = nullptr;
};

/// Starts the toolkit on the command line's `argc` and `argv`, from which it takes its own
/// options, in this order:
/// - the check that it can open a window where it is asked to (PrepareDisplay), since it aborts on a
///   display that it cannot open;
/// - the room for the threads it starts for itself there and for its pool's one, counted before it starts one,
///   since it waits for good on a thread that could not start (ToolkitThreads, StartableThreads); from
///   then on a thread that it asks for and the system refuses all the same ends the program in one line
///   (EndOnRefusedToolkitThread);
/// - the scale at which windows are drawn, and painting on the calling thread (PaintOnCallingThread);
/// - the application object itself, which hands what escapes an event's handling to `escaped`, and makes
///   room for painting around each event that may paint (`painting`), while the font configuration is
///   read on a thread of its own where one is to spare (TFontWarmUp), which nothing waits for: the
///   toolkit, where it needs the configuration before it is read, reads it too.
/// Its thread pool is left to StartToolkitPool, once the window has appeared.
TToolkitStart StartToolkit(int &argc, char **argv, TEscapedException escaped, TPaintingRoom painting = {});

/// Gives painting the threads it needs (PrepareToolkitPool): the global pool's one, where it takes them
/// from there, in the room that StartToolkit counted, while memory and threads are still plentiful:
/// before any input is handled. The font configuration's thread has ended first, long done by then, so
/// that the pool finds that room. Returns why the pool's thread did not start, in one line, for then the
/// toolkit cannot paint; else an empty text.
QString StartToolkitPool(TToolkitStart &toolkit);
