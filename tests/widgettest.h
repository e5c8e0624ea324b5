#pragma once

#include <QLayout>
#include <QTest>
#include <QWidget>

/// Shows a top-level window and waits until it is the active one, so that it has the keyboard focus.
/// Its layout sets its size limits before it first appears: the offscreen platform cannot pass on a
/// change of them to a window that exists, and warns, which the tests treat as a failure.
[[nodiscard]] inline bool ShowActive(QWidget &window)
{
    window.ensurePolished();
    if (QLayout *layout = window.layout())
        layout->activate();
    window.show();
    return QTest::qWaitForWindowActive(&window);
}
