// SPDX-License-Identifier: MIT
#pragma once

#include <widgets/tapplication.h>
#include <widgets/tform.h>

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

/// A test that scripts the application's event pump and collects the messages of errors: the action in
/// atPump[k] runs at the k-th pump call instead of the toolkit's event loop, and the error handler adds
/// each message to `errors` instead of showing it.
class ScriptedPumpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ErrorReport->ShowExceptionForTests = [this](const QString &message) { errors << message; };
        Application->ProcessMessagesForTests = [this] {
            const auto action = atPump.find(++pumps);
            if (action != atPump.end())
                action->second();
        };
    }

    void TearDown() override
    {
        Application->ProcessMessagesForTests = nullptr;
        ErrorReport->ShowExceptionForTests = nullptr;
    }

    std::map<int, std::function<void()>> atPump;
    int pumps = 0;
    QStringList errors;
};
