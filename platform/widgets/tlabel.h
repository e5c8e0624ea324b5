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
    /// Sets the text as QLabel's does, and tells assistive technology that it changed: what the label
    /// says is its accessible object's description (see CreateAccessible), which a screen reader keeps
    /// until it hears of a change.
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};
