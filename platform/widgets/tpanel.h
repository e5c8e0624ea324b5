// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

/// A plain container for other controls, without a bevel or a caption.
class TPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent = nullptr);
};
