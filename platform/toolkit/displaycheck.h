// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// Makes sure, before the toolkit starts, that it can open a window, so that a desktop it cannot reach is
/// told in one line instead of the toolkit's abort. Reads what the toolkit itself will read: its own
/// arguments -platform, -display and -platformpluginpath (left in argv for it), QT_QPA_PLATFORM, DISPLAY,
/// WAYLAND_DISPLAY, XDG_SESSION_TYPE and the plugin paths. Where only Wayland is there (WAYLAND_DISPLAY set,
/// no X display named, no platform asked for), it asks the toolkit for Wayland, which it would not try
/// by itself.
struct TDisplayCheck
{
    QString Refusal; // why no window can be shown, or empty when one can
    QString Platforms; // those that the toolkit will try, in turn, as QT_QPA_PLATFORM spells them
};
TDisplayCheck PrepareDisplay(int argc, const char *const *argv);
