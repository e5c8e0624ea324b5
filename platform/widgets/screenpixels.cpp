// SPDX-License-Identifier: MIT
#include <widgets/screenpixels.h>

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

struct TScale
{
    QPoint Origin;
    qreal Factor = 1;
};

// Without a widget or a screen the factor stays 1, at which both conversions return their input
// unchanged.
TScale ScaleOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        return {};
    return {screen->geometry().topLeft(), widget->devicePixelRatioF()};
}

// Only the distance from the screen's corner is scaled: 1930 on a screen starting at 1920, at 1.5,
// becomes 1935.
int Scaled(int value, int origin, qreal factor)
{
    return origin + int(std::lround((value - origin) * factor));
}

/// The device-independent pixel that covers the screen's pixel `value`.
int Unscaled(int value, int origin, qreal factor)
{
    // Floor, not truncation, so that a point just before the origin stays before it: -1 / 1.5
    // gives -1, not 0.
    return origin + int(std::floor((value - origin) / factor));
}

} // namespace

QRect ToScreenPixels(const QWidget *widget, const QRect &rect)
{
    if (rect.isNull())
        return rect;
    const TScale scale = ScaleOf(widget);
    if (scale.Factor == 1)
        return rect;
    // The edges are scaled, not the size, so that rectangles side by side stay side by side.
    const int left = Scaled(rect.x(), scale.Origin.x(), scale.Factor);
    const int top = Scaled(rect.y(), scale.Origin.y(), scale.Factor);
    // The edge is x + width, one past QRect::right(), which is also where a neighbour starts: at
    // 1.5, x 1 and width 1 span 2 to 3, and the next begins at 3.
    const int right = Scaled(rect.x() + rect.width(), scale.Origin.x(), scale.Factor);
    const int bottom = Scaled(rect.y() + rect.height(), scale.Origin.y(), scale.Factor);
    return QRect(left, top, right - left, bottom - top);
}

QPoint FromScreenPixels(const QWidget *widget, const QPoint &point)
{
    const TScale scale = ScaleOf(widget);
    if (scale.Factor == 1)
        return point;
    return QPoint(Unscaled(point.x(), scale.Origin.x(), scale.Factor),
                  Unscaled(point.y(), scale.Origin.y(), scale.Factor));
}
