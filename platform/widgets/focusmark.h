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

/// Draws the keyboard focus mark: a dotted rectangle, one pixel wide along the inside of `rect`, every
/// other pixel, in the colour that stands out most against `background`, the colour that `rect` is
/// painted in. Four pattern fills, whatever its size.
void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &background);
