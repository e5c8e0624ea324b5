// SPDX-License-Identifier: MIT
#pragma once

class QColor;
class QPainter;
class QRect;

/// The contrast of two colours as the accessibility guidelines measure it: the ratio of their relative
/// luminances, each plus 0.05, the lighter over the darker; from 1 (the same) to 21 (black and white).
double ContrastRatio(const QColor &a, const QColor &b);

/// Black or white, whichever stands out more against `background`: at least 4.5 to 1 against any colour.
QColor FocusMarkColour(const QColor &background);

/// How the keyboard focus mark lies along the inside of a control's edges.
struct TFocusMarkShape
{
    int band = 2; ///< the width of its outer band, in the colour that stands out from the background
    int sides = 2; ///< the width of that band along the left and right edges
    bool innerLine = true; ///< a line one pixel wide inside the band, in the other of black and white
};

/// Draws the keyboard focus mark along the inside of `rect`: a solid band in black or white, whichever
/// stands out more against `background`, the colour that `rect` is mostly painted in, and inside it a thin
/// line in the other, so that the mark shows against whatever it crosses, as a high-visibility focus does.
/// Drawn in the painter's own units, so that it grows with the screen's scale.
void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &background, TFocusMarkShape shape = {});
