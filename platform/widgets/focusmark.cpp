// SPDX-License-Identifier: MIT
#include <widgets/focusmark.h>

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

// A colour's relative luminance: its sRGB channels made linear, weighted by how bright each looks.
double Luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double first = Luminance(a) + 0.05;
    const double second = Luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

QColor FocusMarkColour(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &background)
{
    if (rect.isEmpty())
        return;
    // A checkerboard pattern on a strip one pixel wide leaves every other pixel: the dotted line.
    const QBrush dots(FocusMarkColour(background), Qt::Dense4Pattern);
    const int left = rect.left(), top = rect.top(), width = rect.width(), height = rect.height();
    painter.fillRect(QRect(left, top, width, 1), dots);
    if (height > 1)
        painter.fillRect(QRect(left, rect.bottom(), width, 1), dots);
    if (height > 2) {
        painter.fillRect(QRect(left, top + 1, 1, height - 2), dots);
        if (width > 1)
            painter.fillRect(QRect(rect.right(), top + 1, 1, height - 2), dots);
    }
}
