// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

/// Places on the screen as assistive technology reads them: in the screen's own pixels. The toolkit
/// lays widgets out in device-independent pixels, which are the screen's only at 100 %, and its
/// accessibility bridge hands a control's rectangle and a point over as they are, so at 200 % a
/// magnifier sent to a control would look at half its place. The screen's top-left corner is the same
/// in both.

/// `rect`, in the device-independent global coordinates of `widget`'s screen, in that screen's pixels.
QRect ToScreenPixels(const QWidget *widget, const QRect &rect);
/// `point`, in the screen's pixels, in the device-independent global coordinates of `widget`'s screen.
QPoint FromScreenPixels(const QWidget *widget, const QPoint &point);
