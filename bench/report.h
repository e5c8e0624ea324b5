#pragma once

// The benchmark's table of figures and its plot.

#include <QString>

#include <optional>
#include <vector>

/// One figure, measured for the program and for the textbook way; smaller is better for every figure.
struct TFigure
{
    QString Measure; ///< what was measured, such as "virtual fill"
    int N = 0; ///< the number entry's value
    std::optional<double> Ours; ///< empty when it could not be measured here
    std::optional<double> Textbook;
    QString Unit; ///< "ms", "B/line" or "MB"

    /// Textbook ÷ ours: how many times better the program does; empty unless both were measured.
    std::optional<double> Gain() const;
};

/// The figures as a text table: measure, N, ours, textbook and gain, a blank line between measures.
QString FormatTable(const std::vector<TFigure> &figures);

/// A number with thousands separators, such as 1,000,000.
QString Thousands(long long value);

/// Writes an SVG plot of the time of each `measures` figure against N, log scales on both axes, one
/// line for ours and one for the textbook way per measure. Returns false when the file cannot be written.
bool WritePlot(const QString &path, const std::vector<TFigure> &figures, const std::vector<QString> &measures,
               const QString &title);
