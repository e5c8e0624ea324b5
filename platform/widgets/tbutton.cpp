// SPDX-License-Identifier: MIT
#include <widgets/tbutton.h>

#include <widgets/errorreport.h>
#include <widgets/focusmark.h>

#include <QKeyEvent>
#include <QPainter>

namespace {

// The focus mark covers the style's frame, along the button's edges, clear of its caption.
constexpr TFocusMarkShape kFocusMark{2, 2, true};

} // namespace

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { Dispatch([this] { Q_EMIT OnClick(this); }); });
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button at once, as Space does on its release. A held key presses it once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    DrawFocusMark(painter, rect(), palette().button().color(), kFocusMark);
}
