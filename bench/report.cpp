// SPDX-License-Identifier: MIT
#include "report.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

std::optional<double> TFigure::Gain() const
{
    if (!Ours || !Textbook || *Ours <= 0)
        return std::nullopt;
    return *Textbook / *Ours;
}

QString Thousands(long long value)
{
    QString digits = QString::number(value < 0 ? -value : value);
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
    if (value == 0)
        return QStringLiteral("0");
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
        return std::find(measures.begin(), measures.end(), f.Measure) - measures.begin();
    };
    std::stable_sort(figures.begin(), figures.end(), [&order](const TFigure &a, const TFigure &b) {
        return order(a) != order(b) ? order(a) < order(b) : a.N < b.N;
    });
    return figures;
}

QString Header(const std::vector<int> &sizes, const std::vector<int> &runs, const QString &peakUnavailable)
{
    QString runList;
    for (const int r : runs)
        runList += (runList.isEmpty() ? QString() : u", "_s) + QString::number(r);
    QString text;
    text += QStringLiteral("listfill benchmark: Qt %1 on the %2 platform, %3 hardware threads\n")
                .arg(QString::fromLatin1(qVersion()), QGuiApplication::platformName())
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
    text += peakUnavailable.isEmpty()
                ? u"Peak memory: how far VmHWM, reset by writing 5 to /proc/self/clear_refs, rose above VmRSS.\n"_s
                : QStringLiteral("Peak memory: not measured, %1.\n").arg(peakUnavailable);
    text += u"textbook÷ours above 1 means ours costs less.\n"_s;
#if defined(__SANITIZE_ADDRESS__)
    text += u"This is a sanitizer build: its times say nothing about the program's speed.\n"_s;
#endif
    return text;
}

namespace {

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
        return f ? f->Ours : std::nullopt;
    };
    const auto gain = [&](const QString &measure) -> std::optional<double> {
        const TFigure *f = Find(figures, measure, n);
        return f ? f->Gain() : std::nullopt;
    };
    const auto ratio = [&](const QString &a, const QString &b) -> std::optional<double> {
        const std::optional<double> x = ours(a), y = ours(b);
        return x && y && *y > 0 ? std::optional<double>(*x / *y) : std::nullopt;
    };
    const std::vector<TTarget> targets{
        {u"virtual fill, click to painted rows"_s, ours(kVirtualFill), 12, false, u" ms"_s},
        {u"standard fill, click to painted rows"_s, ours(kStandardFill), 22, false, u" ms"_s},
        {u"virtual fill, times faster than the textbook way"_s, gain(kVirtualFill), 100, true, u"×"_s},
        {u"standard fill, times faster than the textbook way"_s, gain(kStandardFill), 70, true, u"×"_s},
        {u"data list, bytes a line"_s, ours(kDataListBytes), 24.5, false, QString()},
        {u"standard list's copy, bytes a line"_s, ours(kListCopyBytes), 24.0, false, QString()},
        {u"longest event-loop wait during a generation"_s, ours(kGenerationWait), 1.5, false, u" ms"_s},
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
    std::vector<qsizetype> widths(header.size());
    for (qsizetype c = 0; c < header.size(); ++c) {
        widths[c] = header[c].size();
        for (const QStringList &row : rows)
            widths[c] = std::max(widths[c], row[c].size());
    }
    const auto line = [&widths](const QStringList &cells) {
        QString text = cells[0].leftJustified(widths[0]);
        for (qsizetype c = 1; c < cells.size(); ++c)
            text += QStringLiteral("  ") + cells[c].rightJustified(widths[c]);
        return text + u'\n';
    };
    QString table = line(header);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0 && figures[r].Measure != figures[r - 1].Measure)
            table += u'\n';
        table += line(rows[r]);
    }
    return table;
}

namespace {

constexpr double kWidth = 760, kHeight = 440;
constexpr double kLeft = 72, kRight = 560, kTop = 48, kBottom = 390;
const char *const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd"};

QString Number(double value)
{
    return QString::number(value, 'f', 1);
}

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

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

} // namespace

bool WritePlot(const QString &path, const std::vector<TFigure> &figures, const std::vector<QString> &measures,
               const QString &title)
{
    // For each measure, its points (N, time) for ours and for the textbook way.
    std::map<QString, std::map<int, std::pair<double, double>>> points;
    std::vector<int> ns;
    double lowest = INFINITY, highest = 0;
    for (const TFigure &f : figures) {
        if (std::find(measures.begin(), measures.end(), f.Measure) == measures.end() || !f.Ours || !f.Textbook)
            continue;
        points[f.Measure][f.N] = {*f.Ours, *f.Textbook};
        if (std::find(ns.begin(), ns.end(), f.N) == ns.end())
            ns.push_back(f.N);
        lowest = std::min({lowest, *f.Ours, *f.Textbook});
        highest = std::max({highest, *f.Ours, *f.Textbook});
    }
    if (ns.empty() || lowest <= 0)
        return false;
    std::sort(ns.begin(), ns.end());

    double xMin = std::log10(ns.front()) - 0.1, xMax = std::log10(ns.back()) + 0.1;
    if (ns.size() == 1) {
        xMin -= 0.4;
        xMax += 0.4;
    }
    const double yMin = std::floor(std::log10(lowest));
    const double yMax = std::max(yMin + 1, std::ceil(std::log10(highest)));
    const auto x = [&](double n) { return kLeft + (std::log10(n) - xMin) / (xMax - xMin) * (kRight - kLeft); };
    const auto y = [&](double ms) { return kBottom - (std::log10(ms) - yMin) / (yMax - yMin) * (kBottom - kTop); };

    QString svg;
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "font-family=\"sans-serif\" font-size=\"12\">\n")
               .arg(kWidth)
               .arg(kHeight);
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    svg += QStringLiteral("<text x=\"%1\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">%2</text>\n")
               .arg(Number((kLeft + kRight) / 2), Escaped(title));

    // Decades of time, with faint lines at 2 and 5 between them.
    for (double decade = yMin; decade <= yMax; ++decade) {
        const double ms = std::pow(10.0, decade);
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#bbb\"/>\n")
                   .arg(Number(kLeft), Number(y(ms)), Number(kRight));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                   .arg(Number(kLeft - 6), Number(y(ms) + 4), TimeLabel(ms));
        for (double step : {2.0, 5.0})
            if (decade < yMax)
                svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#eee\"/>\n")
                           .arg(Number(kLeft), Number(y(ms * step)), Number(kRight));
    }
    for (int n : ns) {
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#ddd\"/>\n")
                   .arg(Number(x(n)), Number(kTop), Number(kBottom));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
                   .arg(Number(x(n)), Number(kBottom + 18), NLabel(n));
    }
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" stroke=\"#444\"/>\n")
               .arg(Number(kLeft), Number(kTop), Number(kRight - kLeft), Number(kBottom - kTop));
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">N (lines 0 to N)</text>\n")
               .arg(Number((kLeft + kRight) / 2), Number(kBottom + 40));
    svg += QStringLiteral("<text transform=\"translate(16 %1) rotate(-90)\" text-anchor=\"middle\">time from the "
                          "click to the painted rows</text>\n")
               .arg(Number((kTop + kBottom) / 2));

    // One colour per measure; ours solid with round marks, the textbook way dashed with square ones.
    double legendY = kTop + 10;
    for (size_t m = 0; m < measures.size(); ++m) {
        const auto found = points.find(measures[m]);
        if (found == points.end())
            continue;
        const QString colour = QString::fromLatin1(kColours[m % std::size(kColours)]);
        for (const bool textbook : {false, true}) {
            QStringList path;
            QString marks;
            for (const auto &[n, times] : found->second) {
                const double ms = textbook ? times.second : times.first;
                path << Number(x(n)) + u',' + Number(y(ms));
                marks += textbook ? QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"7\" height=\"7\" fill=\"%3\"/>\n")
                                        .arg(Number(x(n) - 3.5), Number(y(ms) - 3.5), colour)
                                  : QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"4\" fill=\"%3\"/>\n")
                                        .arg(Number(x(n)), Number(y(ms)), colour);
            }
            const QString dash = textbook ? QStringLiteral(" stroke-dasharray=\"6 4\"") : QString();
            svg += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"2\"%3/>\n")
                       .arg(path.join(u' '), colour, dash);
            svg += marks;
            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\" "
                                  "stroke-width=\"2\"%5/>\n")
                       .arg(Number(kRight + 16), Number(legendY), Number(kRight + 44), colour, dash);
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3, %4</text>\n")
                       .arg(Number(kRight + 50), Number(legendY + 4),
                            textbook ? QStringLiteral("textbook") : QStringLiteral("ours"), Escaped(measures[m]));
            legendY += 20;
        }
        legendY += 8;
    }
    svg += QStringLiteral("</svg>\n");

    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(svg.toUtf8()) >= 0;
}
