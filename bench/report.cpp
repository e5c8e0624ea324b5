#include "report.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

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
