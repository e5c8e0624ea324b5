// SPDX-License-Identifier: MIT
#include <toolkit/toolkitstart.h>

#include <toolkit/displaycheck.h>
#include <toolkit/threadprobe.h>
#include <toolkit/toolkitpool.h>
#include <toolkit/toolkitthreads.h>

#include <QApplication>

#include <algorithm>

namespace {

/// The toolkit's application object, which reports what escapes the handling of an event instead of
/// letting it end the program: a std::bad_alloc from inside the toolkit, such as while painting.
class TToolkitApplication final : public QApplication
{
public:
    TToolkitApplication(int &argc, char **argv, TEscapedException escaped)
        : QApplication(argc, argv)
        , FEscaped(escaped)
    {
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            FEscaped(std::current_exception());
            return false;
        }
    }

private:
    TEscapedException FEscaped;
};

QString TooFewThreads(int needed, int startable)
{
    return QStringLiteral("cannot start the %1 threads that Qt needs, as the system lets this program start "
                          "only %2 (see the limit on processes, ulimit -u)")
        .arg(needed)
        .arg(startable);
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

TToolkitStart StartToolkit(int &argc, char **argv, TEscapedException escaped)
{
    const TDisplayCheck display = PrepareDisplay(argc, argv);
    if (!display.Refusal.isEmpty())
        return {nullptr, display.Refusal};
    // Counted before the toolkit starts a thread of its own. Its pool takes what is left, and our page
    // helpers, which start later, what the pool leaves.
    const int toolkitThreads = ToolkitThreads(display.Platforms);
    const int needed = toolkitThreads + 1;
    const int wanted = toolkitThreads + kMostToolkitPoolThreads;
    const int startable = StartableThreads(wanted + 1);
    if (startable < needed)
        return {nullptr, TooFewThreads(needed, startable)};
    SetScalePolicy();
    // The font configuration is read meanwhile on a thread of its own, where one is to spare beside the
    // toolkit's, which start while it runs, and the pool's, which start once it has ended.
    auto fonts = std::make_unique<TFontWarmUp>(startable > wanted);
    auto application = std::make_unique<TToolkitApplication>(argc, argv, escaped);
    return {std::move(application), {}, toolkitThreads, std::min(startable, wanted) - toolkitThreads, std::move(fonts)};
}

QString StartToolkitPool(TToolkitStart &toolkit)
{
    toolkit.Fonts.reset();
    if (PrepareToolkitPool(toolkit.PoolThreads) == 0)
        return TooFewThreads(toolkit.ToolkitThreads + 1, toolkit.ToolkitThreads);
    return {};
}
