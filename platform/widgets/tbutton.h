// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

/// A push button that raises OnClick when pressed: by mouse, by the Space key, or by Return or the keypad's
/// Enter while it has the focus. While it has the keyboard focus it shows a dotted rectangle inside its face.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TButton(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnClick(QObject *Sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
