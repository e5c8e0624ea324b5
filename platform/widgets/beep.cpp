// SPDX-License-Identifier: MIT
#include <widgets/beep.h>

#include <QApplication>

// Routes the alert through a replaceable hook, empty until assigned, so QApplication::beep() is
// the default.
std::function<void()> BeepForTests;

void Beep()
{
    if (BeepForTests)
        BeepForTests();
    else
        QApplication::beep();
}
