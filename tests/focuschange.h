// SPDX-License-Identifier: MIT
#pragma once

#include <widgets/focusmark.h>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <algorithm>

/// What taking the keyboard focus changed in a picture, within an area of it: which pixels changed and by
/// how much contrast, and whether those changed by at least 3 to 1 draw an outline, dotted at least.
struct TFocusChange
{
    int outside = 0; ///< pixels changed outside the area
    int changed = 0; ///< pixels changed inside it
    int strong = 0; ///< pixels inside it that changed by 3 to 1 or more
    double weakest = 21; ///< the least contrast of a pixel changed inside, between its two colours
    QRect strongBox; ///< the box around the pixels inside that changed by 3 to 1 or more
    double edgeCover = 0; ///< the least share of such pixels along any of that box's four edges
};

/// Compares the pictures `without` and `with` the focus, within `area` (in the pictures' pixels).
inline TFocusChange MeasureFocusChange(const QImage &without, const QImage &with, const QRect &area)
{
    TFocusChange result;
    const auto strong = [&](int x, int y) {
        return ContrastRatio(without.pixelColor(x, y), with.pixelColor(x, y)) >= 3.0;
    };
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            if (!area.contains(x, y)) {
                ++result.outside;
                continue;
            }
            ++result.changed;
            result.weakest = std::min(result.weakest, ContrastRatio(without.pixelColor(x, y), with.pixelColor(x, y)));
            if (strong(x, y)) {
                ++result.strong;
                result.strongBox |= QRect(x, y, 1, 1);
            }
        }
    const QRect box = result.strongBox;
    if (box.isEmpty())
        return result;
    const auto share = [&](bool horizontal, int at) {
        const int length = horizontal ? box.width() : box.height();
        int count = 0;
        for (int i = 0; i < length; ++i)
            count += horizontal ? strong(box.left() + i, at) : strong(at, box.top() + i);
        return double(count) / length;
    };
    result.edgeCover = std::min(
        {share(true, box.top()), share(true, box.bottom()), share(false, box.left()), share(false, box.right())});
    return result;
}

/// The pixels of a band `width` wide along the inside of `rect`'s edges: a perimeter that wide.
inline int PerimeterArea(const QRect &rect, int width)
{
    const int inner = std::max(0, rect.width() - 2 * width) * std::max(0, rect.height() - 2 * width);
    return rect.width() * rect.height() - inner;
}

/// `rect`, in a widget's own pixels, in the pixels of a picture of it taken at `ratio` pixels each.
inline QRect InPicturePixels(const QRect &rect, qreal ratio)
{
    return QRect(QPoint(int(rect.left() * ratio), int(rect.top() * ratio)), rect.size() * ratio);
}

// A dark palette as dark desktop themes have it: light text on dark grey, a deep blue selection.
inline QPalette DarkPalette()
{
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}
