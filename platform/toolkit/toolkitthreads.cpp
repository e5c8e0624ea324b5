// SPDX-License-Identifier: MIT
#include <toolkit/toolkitthreads.h>

#include <QList>

#include <algorithm>

namespace {

// As counted in /proc/<pid>/task of the running program on each platform; tests/window/test_toolkit_facts.py
// counts them again.
int PlatformThreads(QStringView platform)
{
    const QStringView name = platform.left(platform.indexOf(u':'));
    const auto is = [name](QStringView known) { return name.compare(known, Qt::CaseInsensitive) == 0; };
    if (is(u"offscreen") || is(u"minimal"))
        return 0; // no event reader, and no accessibility bridge
    if (is(u"xcb"))
        return 2; // QXcbEventQueue, QDBusConnection
    return 3; // Wayland: two WaylandEventThreads, QDBusConnection; and as many for a platform not counted
}

} // namespace

int ToolkitThreads(QStringView platforms)
{
    int most = 0;
    for (const QStringView platform : platforms.split(u';', Qt::SkipEmptyParts))
        most = std::max(most, PlatformThreads(platform.trimmed()));
    return most;
}
