// SPDX-License-Identifier: MIT
// The window used from the keyboard alone: Tab and Shift+Tab through the controls, Space, Return and the
// keypad's Enter on a button, and the list's navigation keys.

#include "qtprinting.h"
#include "widgettest.h"
#include <app/unit1.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The shown main window with a small N, so that a fill takes little time.
class Keyboard : public testing::Test
{
protected:
    static constexpr int N = 10000;

    void SetUp() override
    {
        ASSERT_TRUE(ShowActive(*Form));
        Form->SpinEdit1->SetValue(N);
    }

    /// Presses `key` where the keyboard focus is, as typing does.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }

    /// The control that has the keyboard focus, by name.
    static QString Focused()
    {
        QWidget *focus = QApplication::focusWidget();
        // The number entry's text field passes its focus on to the entry itself.
        while (focus && focus->focusProxy())
            focus = focus->focusProxy();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }

    std::unique_ptr<TForm1> Form = std::make_unique<TForm1>();
};

TEST_F(Keyboard, TabGoesThroughTheControlsInOrderAndShiftTabGoesBack)
{
    EXPECT_EQ(Focused(), QStringLiteral("ListBox1"));
    for (const char *next : {"Button1", "Button2", "SpinEdit1", "ListBox1"}) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(), QString::fromLatin1(next));
    }
    for (const char *previous : {"SpinEdit1", "Button2", "Button1", "ListBox1"}) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), QString::fromLatin1(previous));
    }
}

struct TPressCase
{
    const char *name;
    int tabs; ///< from the list to the button
    TListBoxStyle style;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class KeyOnButton : public Keyboard, public testing::WithParamInterface<TPressCase>
{
};

TEST_P(KeyOnButton, RunsItsFillOnce)
{
    for (int i = 0; i < GetParam().tabs; ++i)
        Press(Qt::Key_Tab);
    Press(GetParam().key, GetParam().modifiers);
    EXPECT_EQ(Form->ListBox1->Items().Style(), GetParam().style);
    EXPECT_EQ(Form->ListBox1->Items().Count(), N + 1);

    // Held down, the key presses the button once, not again with each repeat.
    Form->SpinEdit1->SetValue(2 * N);
    QKeyEvent repeat(QEvent::KeyPress, GetParam().key, GetParam().modifiers, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    EXPECT_EQ(Form->ListBox1->Items().Count(), N + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, KeyOnButton,
    testing::Values(TPressCase{"SpaceOnlbStandard", 1, lbStandard, Qt::Key_Space, Qt::NoModifier},
                    TPressCase{"SpaceOnlbVirtual", 2, lbVirtual, Qt::Key_Space, Qt::NoModifier},
                    TPressCase{"ReturnOnlbStandard", 1, lbStandard, Qt::Key_Return, Qt::NoModifier},
                    TPressCase{"ReturnOnlbVirtual", 2, lbVirtual, Qt::Key_Return, Qt::NoModifier},
                    TPressCase{"KeypadEnterOnlbStandard", 1, lbStandard, Qt::Key_Enter, Qt::KeypadModifier},
                    TPressCase{"KeypadEnterOnlbVirtual", 2, lbVirtual, Qt::Key_Enter, Qt::KeypadModifier}),
    [](const testing::TestParamInfo<TPressCase> &info) { return info.param.name; });

// Enter with a modifier is some other command's, not a press; the entry keeps refusing Enter.
TEST_F(Keyboard, EnterWithAModifierOrInTheEntryFillsNothing)
{
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), QStringLiteral("Button1"));
    for (const Qt::KeyboardModifiers modifiers : {Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier})
        Press(Qt::Key_Return, modifiers);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), QStringLiteral("SpinEdit1"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Form->ListBox1->Items().Count(), 0);
    EXPECT_EQ(Focused(), QStringLiteral("SpinEdit1"));
}

TEST_F(Keyboard, TheFocusedListMovesItsSelectionByRowPageAndEnd)
{
    Form->Button2->click();
    Form->ListBox1->setFocus(Qt::TabFocusReason);
    TListBox *list = Form->ListBox1;
    // A page keeps one row of the previous view in sight.
    const int page = list->viewport()->height() / list->ItemHeight() - 1;
    ASSERT_GT(page, 1);
    const struct
    {
        Qt::Key key;
        int selected;
    } steps[] = {// From the row with the focus frame, the first, though none is selected yet.
                 {Qt::Key_Down, 1},
                 {Qt::Key_Down, 2},
                 {Qt::Key_Up, 1},
                 {Qt::Key_PageDown, 1 + page},
                 {Qt::Key_PageDown, 1 + 2 * page},
                 {Qt::Key_PageUp, 1 + page},
                 {Qt::Key_End, N},
                 {Qt::Key_Down, N},
                 {Qt::Key_PageUp, N - page},
                 {Qt::Key_Home, 0},
                 {Qt::Key_Up, 0}};
    for (const auto &step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << (&step - steps));
        Press(step.key);
        EXPECT_EQ(list->ItemIndex(), step.selected);
        EXPECT_TRUE(list->viewport()->rect().contains(list->ItemRect(step.selected)));
    }
}

} // namespace
