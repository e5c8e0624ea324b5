// SPDX-License-Identifier: MIT
#include <widgets/focusmark.h>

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
    // The order of the arguments does not matter, and the 0.05 in each term keeps the divisor
    // above zero for black.
    return std::max(first, second) / std::min(first, second);
}

QColor FocusMarkColour(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // The choice turns at a luminance of about 0.18, where both ratios are near 4.6; a tie goes to
    // black.
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &background, TFocusMarkShape shape)
{
    if (rect.isEmpty())
        return;
    const QColor outer = FocusMarkColour(background);
    // `outer` is pure black or white, so this yields the other of the two.
    const QColor inner = FocusMarkColour(outer);
    // A frame `across` high at the top and bottom and `down` wide at the sides, within `around`.
    const auto frame = [&painter](const QRect &around, int across, int down, const QColor &colour) {
        // Half the height, rounded up, lets the bands meet in a small rectangle without leaving
        // it: 3 high allows 2, and both cover the middle row.
        across = std::min(across, (around.height() + 1) / 2);
        down = std::min(down, (around.width() + 1) / 2);
        // Reached when the band leaves no inside: 4 high with a band of 2 gives the inner line a
        // height of 0.
        if (across <= 0 || down <= 0)
            return;
        painter.fillRect(QRect(around.left(), around.top(), around.width(), across), colour);
        // QRect::bottom() is the last row inside, hence the + 1: for rows 0 to 9, a band of 2
        // starts at 8.
        painter.fillRect(QRect(around.left(), around.bottom() - across + 1, around.width(), across), colour);
        painter.fillRect(QRect(around.left(), around.top(), down, around.height()), colour);
        painter.fillRect(QRect(around.right() - down + 1, around.top(), down, around.height()), colour);
    };
    frame(rect, shape.band, shape.sides, outer);
    if (shape.innerLine)
        frame(rect.adjusted(shape.sides, shape.band, -shape.sides, -shape.band), 1, 1, inner);
}
