// SPDX-License-Identifier: MIT
#include <toolkit/toolkitoptions.h>

namespace {

// Rows leave out the fourth value unless the toolkit keeps the option in argv, so it falls back to
// false; only sync sets it. A null second value marks a switch: reverse stands alone, while
// display takes the next word. Names must be compared whole, since platform is also the start of
// platformtheme and platformpluginpath. Synonyms such as icon and qwindowicon are separate rows
// with nothing linking them, so change both together.
constexpr TToolkitOption kToolkitOptions[] = {
    {"platform", "platformName[:options]", "Qt's platform plugin, such as xcb, wayland or offscreen."},
    {"platformpluginpath", "path", "Where to look for platform plugins."},
    {"platformtheme", "theme", "The platform theme."},
    {"plugin", "plugin", "A further plugin to load; may be given more than once."},
    {"display", "display", "The X display to open the window on."},
    {"geometry", "geometry", "The main window's geometry, in the X11 syntax, like 284x158+50+50."},
    {"qwindowgeometry", "geometry", "The same as -geometry."},
    {"qwindowicon", "icon", "The default window icon."},
    {"icon", "icon", "The same as -qwindowicon."},
    {"qwindowtitle", "title", "The title of the first window."},
    {"title", "title", "The same as -qwindowtitle."},
    {"name", "name", "The program's name as X resources see it."},
    {"visual", "visual", "The X visual to draw with."},
    {"session", "session", "Restores the program from an earlier session."},
    {"style", "style", "The widget style, such as Fusion."},
    {"stylesheet", "file", "A style sheet to apply."},
    {"qmljsdebugger", "value", "Activates the QML/JS debugger."},
    {"reverse", nullptr, "Lays the window out from right to left (for debugging)."},
    {"widgetcount", nullptr, "Tells at the end how many widgets were left undestroyed."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard."},
    {"dograb", nullptr, "Grabs the mouse and the keyboard even when running under a debugger."},
    {"sync", nullptr, "Talks to the X server synchronously (for debugging).", true},
    {"testability", nullptr, "Loads the testability plugin."},
};

} // namespace

// Hands out a read-only view of the table, which lives as long as the program, so callers may keep
// it and free nothing.
std::span<const TToolkitOption> ToolkitOptions()
{
    // The span takes its length from the array's type, so a new row needs no count updated.
    return kToolkitOptions;
}
