#pragma once

#include "tform.h"

#include <QTest>
#include <QWidget>

/// Shows a form through TForm::Show, which lays it out first, and waits until it is the active window,
/// so that it has the keyboard focus.
[[nodiscard]] inline bool ShowActive(TForm &form)
{
    form.Show();
    return QTest::qWaitForWindowActive(&form);
}

/// The same for a plain top-level widget without a layout, whose size limits never change once shown.
[[nodiscard]] inline bool ShowActive(QWidget &window)
{
    window.show();
    return QTest::qWaitForWindowActive(&window);
}
