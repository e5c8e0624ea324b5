// SPDX-License-Identifier: MIT
#pragma once

// The benchmark's report: what it measures, the table of figures, the targets, and the plot.

#include <QString>

#include <optional>
#include <vector>

// The rows of the table, in this order; each is measured for every N unless said otherwise.
inline const QString kGenerationPumped = QStringLiteral("generation, real event pump");
inline const QString kGenerationUnpumped = QStringLiteral("generation, no event pump");
inline const QString kStandardFill = QStringLiteral("standard fill");
inline const QString kVirtualFill = QStringLiteral("virtual fill");
inline const QString kStandardTop = QStringLiteral("repaint at the top, standard");
inline const QString kStandardEnd = QStringLiteral("repaint at the end, standard");
inline const QString kVirtualTop = QStringLiteral("repaint at the top, virtual");
inline const QString kVirtualEnd = QStringLiteral("repaint at the end, virtual");
inline const QString kDataListBytes = QStringLiteral("data list, bytes a line");
inline const QString kListCopyBytes = QStringLiteral("standard list's copy, bytes a line");
inline const QString kStandardPeak = QStringLiteral("peak memory, standard fill");
inline const QString kVirtualPeak = QStringLiteral("peak memory, virtual fill");
// At the largest N only.
inline const QString kGenerationWait = QStringLiteral("longest event-loop wait, generation");
inline const QString kStandardWait = QStringLiteral("longest event-loop wait, standard fill");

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

/// The figures in the order of the measures above, and by N within each.
std::vector<TFigure> Sorted(std::vector<TFigure> figures);

/// What the report's figures mean and how they were measured: `sizes` are the values of N, `runs` the
/// runs of each, `peakUnavailable` why peaks could not be measured (empty when they were).
QString Header(const std::vector<int> &sizes, const std::vector<int> &runs, const QString &peakUnavailable);

/// The targets, checked against the figures at N = `n`, each with its verdict; a line saying so if no figure is of that N.
QString Targets(const std::vector<TFigure> &figures, int n);

/// The figures as a text table: measure, N, ours, textbook and gain, a blank line between measures.
QString FormatTable(const std::vector<TFigure> &figures);

/// A number with thousands separators, such as 1,000,000.
QString Thousands(long long value);

/// Writes an SVG plot of the time of each `measures` figure against N, log scales on both axes, one
/// line for ours and one for the textbook way per measure. Returns false when the file cannot be written.
bool WritePlot(const QString &path, const std::vector<TFigure> &figures, const std::vector<QString> &measures,
               const QString &title);
