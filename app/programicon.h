// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

/// The program's icon, for its windows: the one the icon theme holds under the name the program is
/// installed with, so that a theme may draw it its own way, or else the same drawing built into the
/// program, in the sizes that task bars and window switchers ask for.
QIcon ProgramIcon();
