// SPDX-License-Identifier: MIT
#include "report.h"

#include <core/processors.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QStringList>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

// Turns the benchmark's figures into text and an SVG plot. A figure pairs our value with the
// textbook way's; either may be missing, and the gap travels as an empty optional until it is
// printed as "n/a" or "not measured". Sorted brings the figures into the order by which
// FormatTable groups its rows, Targets looks figures up by measure and N and holds them against
// fixed limits, and WritePlot draws chosen measures on two logarithmic axes.
std::optional<double> TFigure::Gain() const
{
    if (!Ours || !Textbook || *Ours <= 0)
        return std::nullopt;
    return *Textbook / *Ours;
}

QString Thousands(long long value)
{
    // The sign is set aside first, or it would count as a digit and -123 would come out as
    // "-,123".
    QString digits = QString::number(value < 0 ? -value : value);
    // Works from the right, so that an insertion does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Stopping before 0 keeps a comma off the front of 123.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return value < 0 ? u'-' + digits : digits;
}

namespace {

// Three significant digits, or a whole number with separators from 100 on.
QString Figure(double value)
{
    if (std::abs(value) >= 100)
        return Thousands(std::llround(value));
    // Zero has to leave here, as its logarithm below would be minus infinity.
    if (value == 0)
        return QStringLiteral("0");
    // The floored logarithm is the place of the leading digit: 12.34 gives 1, so one decimal and
    // "12.3"; 0.0456 gives -2, so four decimals and "0.0456". Below 100 it is at most 1, so the
    // count of decimals stays positive.
    const int decimals = 2 - int(std::floor(std::log10(std::abs(value))));
    return QString::number(value, 'f', decimals);
}

QString Cell(const std::optional<double> &value, const QString &unit)
{
    return value ? Figure(*value) + u' ' + unit : QStringLiteral("n/a");
}

} // namespace

std::vector<TFigure> Sorted(std::vector<TFigure> figures)
{
    static const std::vector<QString> measures{kGenerationPumped, kGenerationUnpumped, kStandardFill, kVirtualFill,
                                               kStandardTop,      kStandardEnd,        kVirtualTop,   kVirtualEnd,
                                               kDataListBytes,    kListCopyBytes,      kStandardPeak, kVirtualPeak,
                                               kGenerationWait,   kStandardWait};
    const auto order = [](const TFigure &f) {
        // A measure missing from the list gets the index one past its end and so sorts after the
        // listed ones. Such measures share that place and are ordered among themselves by N alone.
        return std::find(measures.begin(), measures.end(), f.Measure) - measures.begin();
    };
    // Stable, so figures that tie on both place and N keep the order they were passed in.
    std::stable_sort(figures.begin(), figures.end(), [&order](const TFigure &a, const TFigure &b) {
        return order(a) != order(b) ? order(a) < order(b) : a.N < b.N;
    });
    return figures;
}

QString Header(const std::vector<int> &sizes, const std::vector<int> &runs, const QString &peakUnavailable)
{
    QString runList;
    // The separator goes in front of each number but the first: runs of 5 and 3 give "5, 3".
    for (const int r : runs)
        runList += (runList.isEmpty() ? QString() : u", "_s) + QString::number(r);
    QString text;
    // The processors it may use, as `taskset` or a container's quota leave them, not the machine's.
    text += QStringLiteral("listfill benchmark: Qt %1 on the %2 platform, %3 of %4 hardware threads usable\n")
                .arg(QString::fromLatin1(qVersion()), QGuiApplication::platformName())
                .arg(UsableProcessors())
                .arg(std::thread::hardware_concurrency());
    text += QStringLiteral("Times are medians of %1 runs for N = %2; event-loop waits are the longest in any run.\n")
                .arg(runList, [&] {
                    QStringList ns;
                    for (const int n : sizes)
                        ns << Thousands(n);
                    return ns.join(u", ");
                }());
    text += u"Fills run from the click to the end of the first paint of the list's rows, in a fresh window.\n"_s;
    text += u"The textbook lists know that every row has the same height, as Qt advises for long lists.\n"_s;
    text += u"Bytes a line: ours, what the store holds; the textbook way's, the C heap's growth.\n"_s;
    // An empty reason means that peaks were measured; any other text is put into the sentence as
    // it stands.
    text += peakUnavailable.isEmpty()
                ? u"Peak memory: how far VmHWM, reset by writing 5 to /proc/self/clear_refs, rose above VmRSS.\n"_s
                : QStringLiteral("Peak memory: not measured, %1.\n").arg(peakUnavailable);
    text += u"textbook÷ours above 1 means ours costs less.\n"_s;
#if defined(__SANITIZE_ADDRESS__)
    // Compilers define the macro when they build with the address sanitizer.
    text += u"This is a sanitizer build: its times say nothing about the program's speed.\n"_s;
#endif
    return text;
}

namespace {

// Returns a pointer into the caller's vector, good only while that vector is unchanged, or null
// when nothing matches. Of several figures with the same measure and N, the first is taken.
const TFigure *Find(const std::vector<TFigure> &figures, const QString &measure, int n)
{
    const auto found = std::find_if(figures.begin(), figures.end(),
                                    [&](const TFigure &f) { return f.Measure == measure && f.N == n; });
    return found == figures.end() ? nullptr : &*found;
}

} // namespace

QString Targets(const std::vector<TFigure> &figures, int n)
{
    // Judged only on figures of that N: those of a smaller one would miss them for no fault.
    if (std::none_of(figures.begin(), figures.end(), [n](const TFigure &f) { return f.N == n; }))
        return QStringLiteral("Targets at N = %1: not checked, as this run did not measure that N\n").arg(Thousands(n));
    // Limit is a lower bound when AtLeast is set and an upper one otherwise. An empty Value means
    // that the figure was not measured. Unit is printed straight after the number, so it brings
    // its own leading space where one is wanted.
    struct TTarget
    {
        QString Text;
        std::optional<double> Value;
        double Limit;
        bool AtLeast;
        QString Unit;
    };
    const auto ours = [&](const QString &measure) -> std::optional<double> {
        const TFigure *f = Find(figures, measure, n);
        // Empty in two cases: there is no figure for this measure at N, or there is one without
        // our value.
        return f ? f->Ours : std::nullopt;
    };
    const auto gain = [&](const QString &measure) -> std::optional<double> {
        const TFigure *f = Find(figures, measure, n);
        return f ? f->Gain() : std::nullopt;
    };
    const auto ratio = [&](const QString &a, const QString &b) -> std::optional<double> {
        const std::optional<double> x = ours(a), y = ours(b);
        // Compares two of our own figures: 1.2 ms at the end over 0.8 ms at the top is 1.5. A
        // divisor of zero counts as not measured, so no infinite ratio gets into the verdicts.
        return x && y && *y > 0 ? std::optional<double>(*x / *y) : std::nullopt;
    };
    // Units are printed but not converted, so a limit must be given in the unit in which its
    // figure is recorded.
    const std::vector<TTarget> targets{
        {u"virtual fill, click to painted rows"_s, ours(kVirtualFill), 12, false, u" ms"_s},
        {u"standard fill, click to painted rows"_s, ours(kStandardFill), 22, false, u" ms"_s},
        {u"virtual fill, times faster than the textbook way"_s, gain(kVirtualFill), 100, true, u"×"_s},
        {u"standard fill, times faster than the textbook way"_s, gain(kStandardFill), 70, true, u"×"_s},
        {u"data list, bytes a line"_s, ours(kDataListBytes), 14, false, QString()},
        {u"standard list's copy, bytes a line"_s, ours(kListCopyBytes), 14, false, QString()},
        {u"longest event-loop wait during a generation"_s, ours(kGenerationWait), 0.5, false, u" ms"_s},
        {u"longest event-loop wait during a standard fill"_s, ours(kStandardWait), 5, false, u" ms"_s},
        {u"repaint at the end ÷ at the top, virtual"_s, ratio(kVirtualEnd, kVirtualTop), 1.5, false, u"×"_s},
        {u"repaint at the end ÷ at the top, standard"_s, ratio(kStandardEnd, kStandardTop), 1.5, false, u"×"_s},
    };
    QString text = QStringLiteral("Targets at N = %1\n").arg(Thousands(n));
    for (const TTarget &t : targets) {
        const QString limit = (t.AtLeast ? u"≥ "_s : u"≤ "_s) + QString::number(t.Limit) + t.Unit;
        const QString value = t.Value ? QString::number(*t.Value, 'f', 2) + t.Unit : u"n/a"_s;
        // Judged as printed, to two decimals: 24.00003 bytes a line meets "≤ 24".
        const double shown = t.Value ? std::round(*t.Value * 100) / 100 : 0;
        // The missing value is tested first: it is shown as 0 above, which would otherwise pass
        // any upper limit. For a lower limit of 100, 99.996 rounds to 100 and is met, while 99.99
        // is missed.
        const QString verdict = !t.Value                                            ? u"not measured"_s
                                : (t.AtLeast ? shown >= t.Limit : shown <= t.Limit) ? u"met"_s
                                                                                    : u"MISSED"_s;
        text += QStringLiteral("  %1 %2 %3  %4\n")
                    .arg(t.Text.leftJustified(52), value.rightJustified(10), limit.leftJustified(10), verdict);
    }
    return text;
}

QString FormatTable(const std::vector<TFigure> &figures)
{
    const QStringList header{QStringLiteral("measure"), QStringLiteral("N"), QStringLiteral("ours"),
                             QStringLiteral("textbook"), QStringLiteral("textbook÷ours")};
    std::vector<QStringList> rows;
    for (const TFigure &f : figures) {
        const std::optional<double> gain = f.Gain();
        rows.push_back({f.Measure, Thousands(f.N), Cell(f.Ours, f.Unit), Cell(f.Textbook, f.Unit),
                        gain ? Figure(*gain) + u'×' : QStringLiteral("n/a")});
    }
    // Widths start from the headings, so a table without rows still lines up, and then grow to the
    // longest cell in each column.
    std::vector<qsizetype> widths(header.size());
    for (qsizetype c = 0; c < header.size(); ++c) {
        widths[c] = header[c].size();
        for (const QStringList &row : rows)
            widths[c] = std::max(widths[c], row[c].size());
    }
    const auto line = [&widths](const QStringList &cells) {
        // The measure is set to the left and the other columns to the right, so that the ends of
        // the numbers line up.
        QString text = cells[0].leftJustified(widths[0]);
        for (qsizetype c = 1; c < cells.size(); ++c)
            text += QStringLiteral("  ") + cells[c].rightJustified(widths[c]);
        return text + u'\n';
    };
    QString table = line(header);
    for (size_t r = 0; r < rows.size(); ++r) {
        // rows[r] was made from figures[r], so the two share an index. The blank line falls
        // wherever the measure changes, which groups properly only if figures of one measure stand
        // next to each other, as Sorted leaves them.
        if (r > 0 && figures[r].Measure != figures[r - 1].Measure)
            table += u'\n';
        table += line(rows[r]);
    }
    return table;
}

namespace {

constexpr int kWidth = 760, kHeight = 440;
// The plot's frame inside the canvas. The 72 units on the left hold the time labels, the 200 on
// the right the legend. SVG's y grows downwards, so kTop is the smaller number.
constexpr double kLeft = 72, kRight = 560, kTop = 48, kBottom = 390;
const QColor kColours[] = {QColor(0x1f77b4), QColor(0xd62728), QColor(0x2ca02c), QColor(0x9467bd)};

// Shortens exact multiples only, so no digit is lost: 1000000 becomes 1M, 1500000 becomes 1500k,
// and 2500 stays as it is.
QString NLabel(int n)
{
    if (n >= 1000000 && n % 1000000 == 0)
        return QString::number(n / 1000000) + u'M';
    if (n >= 1000 && n % 1000 == 0)
        return QString::number(n / 1000) + u'k';
    return QString::number(n);
}

QString TimeLabel(double ms)
{
    if (ms >= 1000)
        return QString::number(ms / 1000, 'g', 3) + QStringLiteral(" s");
    return QString::number(ms, 'g', 3) + QStringLiteral(" ms");
}

// Text centred on `at` (horizontally, and on its middle line), or ending there with Qt::AlignRight.
void DrawText(QPainter &painter, QPointF at, const QString &text, Qt::Alignment horizontal = Qt::AlignHCenter)
{
    // Larger than the labels drawn here, since the box serves only to anchor the text and not to
    // confine it.
    constexpr double kBox = 400;
    // With Qt::AlignRight at x = 66 the box runs from -334 to 66, so the text ends at 66.
    const double left = horizontal == Qt::AlignRight  ? at.x() - kBox
                        : horizontal == Qt::AlignLeft ? at.x()
                                                      : at.x() - kBox / 2;
    painter.drawText(QRectF(left, at.y() - kBox / 2, kBox, kBox), int(horizontal | Qt::AlignVCenter), text);
}

} // namespace

bool WritePlot(const QString &path, const std::vector<TFigure> &figures, const std::vector<QString> &measures,
               const QString &title)
{
    // For each measure, its points (N, time) for ours and for the textbook way.
    std::map<QString, std::map<int, std::pair<double, double>>> points;
    std::vector<int> ns;
    double lowest = INFINITY, highest = 0;
    for (const TFigure &f : figures) {
        // A figure needs both values, as each point feeds the solid line and the dashed one.
        if (std::find(measures.begin(), measures.end(), f.Measure) == measures.end() || !f.Ours || !f.Textbook)
            continue;
        points[f.Measure][f.N] = {*f.Ours, *f.Textbook};
        if (std::find(ns.begin(), ns.end(), f.N) == ns.end())
            ns.push_back(f.N);
        lowest = std::min({lowest, *f.Ours, *f.Textbook});
        highest = std::max({highest, *f.Ours, *f.Textbook});
    }
    // A logarithmic axis has no place for zero or less. This returns before the generator is set
    // up, so no file is begun when there is nothing to draw.
    if (ns.empty() || lowest <= 0)
        return false;
    std::sort(ns.begin(), ns.end());

    // The margins are in powers of ten, a tenth of a decade on either side, and keep the outer
    // marks off the frame.
    double xMin = std::log10(ns.front()) - 0.1, xMax = std::log10(ns.back()) + 0.1;
    // A single N would leave a range of just 0.2 decades. Widened, N = 1000 gets 2.5 to 3.5 and
    // sits in the middle.
    if (ns.size() == 1) {
        xMin -= 0.4;
        xMax += 0.4;
    }
    const double yMin = std::floor(std::log10(lowest));
    // Times from 3 to 450 ms give 0 and 3, an axis from 1 to 1000 ms. If every time is 10 ms,
    // floor and ceiling are both 1, and the extra decade keeps y() from dividing by zero.
    const double yMax = std::max(yMin + 1, std::ceil(std::log10(highest)));
    const auto x = [&](double n) { return kLeft + (std::log10(n) - xMin) / (xMax - xMin) * (kRight - kLeft); };
    // Subtracts from kBottom because y grows downwards: on an axis from 1 to 1000 ms, 1 ms lies at
    // 390, 10 ms at 276 and 1000 ms at 48.
    const auto y = [&](double ms) { return kBottom - (std::log10(ms) - yMin) / (yMax - yMin) * (kBottom - kTop); };

    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(kWidth, kHeight));
    generator.setViewBox(QRect(0, 0, kWidth, kHeight));
    generator.setTitle(title);
    QPainter painter;
    // Fails when the output file cannot be opened, among other reasons.
    if (!painter.begin(&generator))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), Qt::white);
    QFont font(QStringLiteral("sans-serif"));
    // A size in pixels stays in the plot's own units, whereas one in points would depend on the
    // generator's resolution.
    font.setPixelSize(12);
    painter.setFont(font);
    QFont titleFont = font;
    titleFont.setPixelSize(15);
    painter.setFont(titleFont);
    DrawText(painter, {(kLeft + kRight) / 2, 20}, title);
    painter.setFont(font);

    // Decades of time, with faint lines at 2 and 5 between them.
    for (int step = 0; yMin + step <= yMax; ++step) {
        // yMin and yMax are whole numbers, so the steps land on both ends of the axis. Below 1 ms
        // the decade is negative: -1 stands for 0.1 ms.
        const double decade = yMin + step;
        const double ms = std::pow(10.0, decade);
        painter.setPen(QColor(0xbbbbbb));
        painter.drawLine(QPointF(kLeft, y(ms)), QPointF(kRight, y(ms)));
        painter.setPen(Qt::black);
        DrawText(painter, {kLeft - 6, y(ms)}, TimeLabel(ms), Qt::AlignRight);
        painter.setPen(QColor(0xeeeeee));
        // This step is a factor within the decade and hides the loop's counter. The topmost decade
        // gets no such lines, as they would lie above the frame.
        for (double step : {2.0, 5.0})
            if (decade < yMax)
                painter.drawLine(QPointF(kLeft, y(ms * step)), QPointF(kRight, y(ms * step)));
    }
    // Vertical lines stand at the measured sizes and not at powers of ten.
    for (int n : ns) {
        painter.setPen(QColor(0xdddddd));
        painter.drawLine(QPointF(x(n), kTop), QPointF(x(n), kBottom));
        painter.setPen(Qt::black);
        DrawText(painter, {x(n), kBottom + 14}, NLabel(n));
    }
    painter.setPen(QColor(0x444444));
    painter.drawRect(QRectF(kLeft, kTop, kRight - kLeft, kBottom - kTop));
    painter.setPen(Qt::black);
    DrawText(painter, {(kLeft + kRight) / 2, kBottom + 36}, QStringLiteral("N (lines 0 to N)"));
    painter.save();
    // Moving the origin before turning makes (0, 0) the middle of the label, which then reads
    // upwards along the axis. Without the save and restore around it, the legend and the curves
    // would be turned as well.
    painter.translate(16, (kTop + kBottom) / 2);
    painter.rotate(-90);
    DrawText(painter, {0, 0}, QStringLiteral("time from the click to the painted rows"));
    painter.restore();

    // One colour per measure; ours solid with round marks, the textbook way dashed with square ones.
    double legendY = kTop + 10;
    for (size_t m = 0; m < measures.size(); ++m) {
        // A measure without points gets neither a curve nor a legend entry. The colour goes by its
        // place in `measures`, so a gap does not change the colours of the others; a fifth measure
        // takes the first colour again.
        const auto found = points.find(measures[m]);
        if (found == points.end())
            continue;
        const QColor colour = kColours[m % std::size(kColours)];
        for (const bool textbook : {false, true}) {
            QPolygonF line;
            // The map hands out its points by rising N, so the line runs from left to right
            // without sorting.
            for (const auto &[n, times] : found->second)
                line << QPointF(x(n), y(textbook ? times.second : times.first));
            const QPen pen(colour, 2, textbook ? Qt::DashLine : Qt::SolidLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(line);
            painter.drawLine(QPointF(kRight + 16, legendY), QPointF(kRight + 44, legendY));
            // The marks are filled without an outline, which would otherwise be dashed around the
            // textbook way's squares.
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            for (const QPointF &point : line) {
                if (textbook)
                    painter.drawRect(QRectF(point.x() - 3.5, point.y() - 3.5, 7, 7));
                else
                    painter.drawEllipse(point, 4, 4);
            }
            painter.setPen(Qt::black);
            DrawText(painter, {kRight + 50, legendY},
                     (textbook ? QStringLiteral("textbook") : QStringLiteral("ours")) + QStringLiteral(", ")
                         + measures[m],
                     Qt::AlignLeft);
            // Two entries 20 apart, then 8 more before the next measure: the first pair stands at
            // 58 and 78, the next begins at 106.
            legendY += 20;
        }
        legendY += 8;
    }
    // The generator completes the document when painting ends, so the outcome of that step belongs
    // to the result.
    return painter.end();
}
