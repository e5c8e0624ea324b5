// SPDX-License-Identifier: MIT
#include <toolkit/toolkitstart.h>

#include <toolkit/displaycheck.h>
#include <toolkit/refusedthread.h>
#include <toolkit/threadprobe.h>
#include <toolkit/toolkitpool.h>
#include <toolkit/toolkitthreads.h>

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace {

// Whether the toolkit may paint while it handles an event of `type`: a window's repainting, and input,
// which repaints the control it reaches at once (a pressed button, the entry's text cursor).
bool MayPaint(QEvent::Type type)
{
    switch (type) {
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut: return true;
    default: return false;
    }
}

/// The toolkit's application object, which reports what escapes the handling of an event instead of
/// letting it end the program: a std::bad_alloc from inside the toolkit, such as while painting. Around
/// an event that may paint, it makes room for painting.
class TToolkitApplication final : public QApplication
{
public:
    TToolkitApplication(int &argc, char **argv, TEscapedException escaped, TPaintingRoom painting)
        : QApplication(argc, argv)
        , FEscaped(escaped)
        , FPainting(painting)
    {
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool paints = FPainting.Make && MayPaint(event->type());
        if (paints)
            FPainting.Make();
        try {
            const bool handled = QApplication::notify(receiver, event);
            if (paints && FPainting.TakeBack)
                FPainting.TakeBack();
            return handled;
        } catch (...) {
            FEscaped(std::current_exception());
            return false;
        }
    }

private:
    TEscapedException FEscaped;
    TPaintingRoom FPainting;
};

// The system started `started` threads of those asked for, fewer than `needed`, and refused the next one,
// each time it was asked.
QString TooFewThreads(int needed, int started)
{
    return QStringLiteral("cannot start the %1 threads that Qt may need: the system started only %2 of them and "
                          "refused the next (see the limit on processes, ulimit -u)")
        .arg(needed)
        .arg(started);
}

// Forms are laid out in pixels for 96 dots per inch and drawn at the desktop's scale, as the desktop
// shows a program that says nothing about resolution: the toolkit scales every window by the screen's
// factor (from Xft.dpi under X, the output's scale under Wayland, times QT_SCALE_FACTOR), exactly,
// so that 150 % draws the designed layout half as large again and not at 100 % or 200 %. Fonts and
// the style's measures are taken at 96 dots per inch in those scaled pixels, so that scroll bars and
// arrow buttons keep their designed share of controls whose sizes are fixed.
void SetScalePolicy()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
}

} // namespace

TToolkitStart StartToolkit(int &argc, char **argv, TEscapedException escaped, TPaintingRoom painting)
{
    const TDisplayCheck display = PrepareDisplay(argc, argv);
    if (!display.Refusal.isEmpty())
        return {nullptr, display.Refusal};
    // Counted before the toolkit starts a thread of its own. Its pool takes what is left, and our page
    // helpers, which start later, what the pool leaves.
    const int toolkitThreads = ToolkitThreads(display.Platforms);
    const int needed = toolkitThreads + kPoolThreads; // counted whether or not painting takes it
    const int wanted = needed;
    const int startable = StartableThreads(wanted + 1);
    if (startable < needed)
        return {nullptr, TooFewThreads(needed, startable)};
    EndOnRefusedToolkitThread(); // where another process has taken the room counted meanwhile
    SetScalePolicy();
    PaintOnCallingThread();
    // The font configuration is read meanwhile on a thread of its own, where one is to spare beside the
    // toolkit's, which start while it runs, and the pool's, which start once it has ended.
    auto fonts = std::make_unique<TFontWarmUp>(startable > wanted);
    auto application = std::make_unique<TToolkitApplication>(argc, argv, escaped, painting);
    return {std::move(application), {}, toolkitThreads, TPaintingThreads::None, std::move(fonts)};
}

QString StartToolkitPool(TToolkitStart &toolkit)
{
    toolkit.Fonts.reset();
    toolkit.Painting = PrepareToolkitPool();
    if (toolkit.Painting == TPaintingThreads::NotStarted)
        return QStringLiteral("the thread that Qt paints with did not start (see the limit on processes, ulimit -u)");
    return {};
}
