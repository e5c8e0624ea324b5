// SPDX-License-Identifier: MIT
#pragma once

#include <widgets/errorreport.h>
#include <widgets/tapplication.h>
#include <widgets/tform.h>

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

/// While it lives, the error report's messages are not shown in message boxes but added to a list of the
/// test's, or handed to an action of the test's own; after it, they are shown again, whatever the test did.
class ShownMessages
{
public:
    explicit ShownMessages(QStringList &into)
        : ShownMessages([&into](const QString &message) { into << message; })
    {
    }
    explicit ShownMessages(std::function<void(const QString &message)> show)
    {
        ErrorReport->ShowExceptionForTests = std::move(show);
    }
    ~ShownMessages() { ErrorReport->ShowExceptionForTests = nullptr; }
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
};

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
        Application->ProcessMessagesForTests = [this] {
            const auto action = atPump.find(++pumps);
            if (action != atPump.end())
                action->second();
        };
    }

    void TearDown() override { Application->ProcessMessagesForTests = nullptr; }

    std::map<int, std::function<void()>> atPump;
    int pumps = 0;
    QStringList errors;
    ShownMessages shown{errors};
};
