// SPDX-License-Identifier: MIT
#include <widgets/tbutton.h>

#include <widgets/errorreport.h>

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { Dispatch([this] { Q_EMIT OnClick(this); }); });
}
