// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

/// A push button that raises OnClick when pressed, by mouse or by the Space key.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TButton(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnClick(QObject *Sender);
};
