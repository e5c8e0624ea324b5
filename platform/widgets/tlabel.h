// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QLabel>

/// A label of plain text whose lines always fit its width and height: where the face that stands in for
/// its font is wider than the one it was laid out for, the text is drawn smaller, one pixel at a time,
/// until it fits. Set the text as for any label.
class TLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent = nullptr);

    /// The font the text is drawn in: the label's own, or a smaller one where that does not fit.
    QFont TextFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
