// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

/// The threads that the toolkit starts for itself on the platforms in `platforms`, as
/// QT_QPA_PLATFORM spells them (separated by ';', each perhaps with ':options'), besides its pool's: the
/// window system's event readers, and the D-Bus thread that its accessibility bridge and desktop services
/// talk through. Qt waits for good on a thread of these that could not start, so they must be there
/// before it starts. The most of those asked for, since it takes the first platform that starts.
int ToolkitThreads(QStringView platforms);
