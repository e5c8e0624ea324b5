// SPDX-License-Identifier: MIT
// What each way of filling the list costs, side by side with the textbook Qt way: times, memory and
// how long the event loop is kept waiting. Prints a table and the targets, and can write a plot.
//
//     listfill_bench [--sizes 10000,50000,200000,1000000] [--repeat k] [--plot fill-time.svg]

#include "probes.h"
#include "report.h"
#include "textbook.h"
#include <app/unit1.h>
#include <core/tstringlist.h>
#include <fill/generation.h>
#include <widgets/tapplication.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Measures the program's real window and a textbook Qt window under the same clicks and probes,
// and sets the figures side by side. After the toolkit starts and the options are read, TBench
// goes through the sizes in ascending order: it times the generation alone, then fills fresh
// windows, then takes repaints and memory from the last window of each kind. The event-loop waits
// come last, at the largest size only. Each result is added to one list of figures, from which the
// table, the targets and the plot are made. Progress goes to stderr, so stdout carries only the
// results.
constexpr int kRepaints = 31;
constexpr int kMinN = 10000, kMaxN = 1000000; // the number entry's limits
constexpr int kTargetN = kMaxN; // the N that the targets are set for
// Binary megabytes, unlike the label in the program's window, which divides by 1e6: 24,000,000
// bytes are 22.9 MB here and 24.0 MB there.
constexpr double kMegabyte = 1024.0 * 1024.0;

// The pump's policy with no toolkit behind it: what the generation costs without the events.
class TNoPump final : public TEventPump
{
protected:
    void AskToolkit() override {}
};

struct TOptions
{
    // Kept in ascending order, here and by ParseOptions, and never empty: TBench opens its idle
    // windows with the first size, and main takes the last as the largest for the waits.
    std::vector<int> Sizes{10000, 50000, 200000, 1000000};
    int Repeat = 0; // 0: fewer runs for larger N
    QString Plot;
    bool TextbookWindow = false;
    bool WaitsOnly = false;
};

// An explicit --repeat holds for every size. Otherwise 10,000 gets 9 runs, 50,000 gets 7, 200,000
// gets 5 and 1,000,000 gets 3. The default counts are odd, so each median is a value that was
// really measured.
int RunsFor(int n, const TOptions &options)
{
    if (options.Repeat > 0)
        return options.Repeat;
    return n <= 10000 ? 9 : n <= 50000 ? 7 : n <= 200000 ? 5 : 3;
}

// Takes a copy, as it sorts the values. An even count gives the mean of the middle two: 1, 2, 3
// and 10 give 2.5, so one slow run hardly moves the result. The values must not be empty, or the
// index below would run off the front; at least one run is made for each figure, and MedianPeak
// checks for itself.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Progress(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Waits until a window that has just been shown can be painted.
void WaitExposed(QWidget &window)
{
    // A window that is not exposed in time only brings a warning, and the measuring goes on.
    if (!QTest::qWaitForWindowExposed(&window))
        Progress(QStringLiteral("warning: a window was not exposed"));
}

// ---- ours -------------------------------------------------------------------------------------------

std::unique_ptr<TForm1> NewForm(int n)
{
    // The window is shown, painted and given its number before it is handed over, and the events
    // still waiting are handled, so that none of this work falls into the time of the click that
    // follows.
    auto form = std::make_unique<TForm1>();
    form->Show();
    WaitExposed(*form);
    form->SpinEdit1->SetValue(n);
    QCoreApplication::processEvents();
    return form;
}

double OursGeneration(int n, TEventPump &pump)
{
    TStringList lines;
    SettleHeap();
    const Clock::time_point start = Clock::now();
    GenerateLines(lines, n, pump, [] { return true; });
    return MillisecondsSince(start);
}

struct TFillRun
{
    double Milliseconds = 0;
    // Empty when the peak could not be measured, which is not the same as a growth of 0.
    std::optional<qint64> PeakGrowth;
    // Stays 0 unless the run was asked to probe the event loop.
    double LongestWait = 0;
};

// From the click to the end of the first paint of the list's viewport with rows in it.
template <class Click>
TFillRun TimeFill(QWidget *viewport, std::function<bool()> hasRows, Click &&click, bool probeLoop = false)
{
    // The watch must be in place before the click: a fill handles events while it runs, so the
    // first paint with rows may come before click() returns, and a later watch would miss it.
    TPaintWatch watch(viewport, std::move(hasRows));
    TPeakMemory peak;
    TLoopProbe probe;
    peak.Start();
    // The probe runs only on request, so that its own work does not weigh on the runs whose time
    // is reported.
    if (probeLoop)
        probe.Start();
    const Clock::time_point start = Clock::now();
    click();
    watch.WaitUntilPainted();
    // The braces evaluate from left to right, so the time is taken before the peak is read and
    // does not include that reading.
    TFillRun run{MillisecondsSince(start), peak.Growth()};
    if (probeLoop)
        run.LongestWait = probe.Stop();
    return run;
}

// Presses the real button, so that the whole path of a user's fill is timed: reading the number
// entry, making the lines and handing them to the list.
TFillRun OursFill(TForm1 &form, bool standard, bool probeLoop = false)
{
    TListBox *list = form.ListBox1;
    return TimeFill(
        list->viewport(), [list] { return list->Items().Count() > 0; },
        [&form, standard] { (standard ? form.Button1 : form.Button2)->click(); }, probeLoop);
}

// ---- the textbook way -------------------------------------------------------------------------------

std::unique_ptr<TextbookWindow> NewTextbook(int n, const QFont &font)
{
    auto window = std::make_unique<TextbookWindow>(font);
    window->show();
    WaitExposed(*window);
    window->Entry->setValue(n);
    QCoreApplication::processEvents();
    return window;
}

// Follows the steps of OursGeneration one by one, with the heap settled and the freeing left out,
// so that the two times can be compared. A change to one belongs in the other too.
double TextbookGeneration(int n, bool pump)
{
    QStringList lines;
    SettleHeap();
    const Clock::time_point start = Clock::now();
    TextbookGenerate(lines, n, pump);
    return MillisecondsSince(start);
}

// Both lists are handed out as their common base class, so that one piece of code can time, scroll
// and repaint either of them.
QAbstractItemView *TextbookView(TextbookWindow &window, bool standard)
{
    if (standard)
        return window.StandardList;
    return window.VirtualList;
}

TFillRun TextbookFill(TextbookWindow &window, bool standard, bool probeLoop = false)
{
    QAbstractItemView *view = TextbookView(window, standard);
    return TimeFill(
        view->viewport(), [view] { return view->model()->rowCount() > 0; },
        [&window, standard] { (standard ? window.StandardButton : window.VirtualButton)->click(); }, probeLoop);
}

// ---- repaints and memory ----------------------------------------------------------------------------

// One repaint of the visible rows at the top and one at the end, each the median of many; the two
// positions take turns, so that the machine's other work weighs on both alike.
std::pair<double, double> Repaints(QWidget *viewport, const std::function<void()> &toTop,
                                   const std::function<void()> &toEnd)
{
    std::vector<double> top, end;
    // The 31 rounds give each position 31 samples, whose median is the 16th in order.
    for (int r = 0; r < kRepaints; ++r) {
        for (const bool atEnd : {false, true}) {
            (atEnd ? toEnd : toTop)();
            // Without this, paints left over from the scroll would be counted in the repaint timed
            // below.
            QCoreApplication::processEvents(); // the scroll's own paint and any layout happen here
            const Clock::time_point start = Clock::now();
            // repaint() paints before it returns, where update() would only queue a paint, so the
            // clock covers the painting itself.
            viewport->repaint();
            (atEnd ? end : top).push_back(MillisecondsSince(start));
        }
    }
    return {Median(std::move(top)), Median(std::move(end))};
}

std::pair<double, double> OursRepaints(TForm1 &form)
{
    TListBox *list = form.ListBox1;
    return Repaints(
        list->viewport(), [list] { list->SetTopIndex(0); },
        [list] { list->SetTopIndex(list->Items().Count() - 1); }); // it stops at the last whole page
}

std::pair<double, double> TextbookRepaints(TextbookWindow &window, bool standard)
{
    QAbstractItemView *view = TextbookView(window, standard);
    return Repaints(view->viewport(), [view] { view->scrollToTop(); }, [view] { view->scrollToBottom(); });
}

// The C heap's growth while the textbook way holds its lines, and then the list widget's items.
std::pair<std::optional<double>, std::optional<double>> TextbookBytesPerLine(int n, const QFont &font)
{
    // The window is made before the first reading, so that its own memory is in all three readings
    // and drops out of the differences.
    const std::unique_ptr<TextbookWindow> window = NewTextbook(n, font);
    const std::optional<qint64> before = HeapBytesInUse();
    QStringList lines;
    TextbookGenerate(lines, n, false);
    const std::optional<qint64> withLines = HeapBytesInUse();
    QListWidget *list = window->StandardList;
    TPaintWatch watch(list->viewport(), [list] { return list->count() > 0; });
    // The lines are still held here, so the second difference is what the items add on top of
    // them, not the cost of a list on its own.
    list->addItems(lines);
    watch.WaitUntilPainted();
    const std::optional<qint64> withItems = HeapBytesInUse();
    // If any reading is missing, both figures are returned empty, as a difference needs both of
    // its ends.
    if (!before || !withLines || !withItems)
        return {};
    return {double(*withLines - *before) / double(lines.size()),
            double(*withItems - *withLines) / double(list->count())};
}

// Runs without a reading are left out and the median is taken over the rest. With none left the
// result is empty, so that the table is not given a false 0.
std::optional<double> MedianPeak(const std::vector<TFillRun> &runs)
{
    std::vector<double> peaks;
    for (const TFillRun &run : runs)
        if (run.PeakGrowth)
            peaks.push_back(double(*run.PeakGrowth));
    if (peaks.empty())
        return std::nullopt;
    return Median(std::move(peaks)) / kMegabyte;
}

double MedianTime(const std::vector<TFillRun> &runs)
{
    std::vector<double> times;
    times.reserve(runs.size());
    for (const TFillRun &run : runs)
        times.push_back(run.Milliseconds);
    return Median(std::move(times));
}

// ---- one size ---------------------------------------------------------------------------------------

class TBench
{
public:
    // The members are set up in the order they are declared, which matters here: the font is read
    // from the form, and the textbook window is then made with that font, so that both ways draw
    // the same text. The options are kept by reference and must outlive the bench.
    explicit TBench(const TOptions &options)
        : FOptions(options)
        , FForm(NewForm(options.Sizes.front()))
        , FFont(FForm->font())
        , FTextbook(NewTextbook(options.Sizes.front(), FFont))
    {
    }

    void MeasureSize(int n)
    {
        const int runs = RunsFor(n, FOptions);
        Progress(QStringLiteral("N = %1, %2 runs each").arg(Thousands(n)).arg(runs));

        // The generation alone, with the windows shown and idle. Ours and the textbook way take turns, here
        // as everywhere, so that the machine's other work weighs on both alike.
        TNoPump noPump;
        std::vector<double> oursPumped, textbookPumped, oursUnpumped, textbookUnpumped;
        for (int r = 0; r < runs; ++r) {
            oursPumped.push_back(OursGeneration(n, *Application));
            textbookPumped.push_back(TextbookGeneration(n, true));
            oursUnpumped.push_back(OursGeneration(n, noPump));
            textbookUnpumped.push_back(TextbookGeneration(n, false));
        }
        Add(kGenerationPumped, n, Median(oursPumped), Median(textbookPumped), u"ms");
        Add(kGenerationUnpumped, n, Median(oursUnpumped), Median(textbookUnpumped), u"ms");

        // Each fill in a fresh window; the last window of each kind stays for the repaints and the memory.
        double dataListBytes = 0, listCopyBytes = 0;
        for (const bool standard : {true, false}) {
            std::vector<TFillRun> ours, textbook;
            std::unique_ptr<TForm1> form;
            std::unique_ptr<TextbookWindow> window;
            for (int r = 0; r < runs; ++r) {
                form.reset();
                form = NewForm(n);
                ours.push_back(OursFill(*form, standard));
                window.reset();
                window = NewTextbook(n, FFont);
                textbook.push_back(TextbookFill(*window, standard));
            }
            Add(standard ? kStandardFill : kVirtualFill, n, MedianTime(ours), MedianTime(textbook), u"ms");
            Add(standard ? kStandardPeak : kVirtualPeak, n, MedianPeak(ours), MedianPeak(textbook), u"MB");

            const auto [oursTop, oursEnd] = OursRepaints(*form);
            const auto [textbookTop, textbookEnd] = TextbookRepaints(*window, standard);
            Add(standard ? kStandardTop : kVirtualTop, n, oursTop, textbookTop, u"ms");
            Add(standard ? kStandardEnd : kVirtualEnd, n, oursEnd, textbookEnd, u"ms");

            if (standard) {
                listCopyBytes = double(form->ListBox1->Items().RowBytes()) / form->ListBox1->Items().Count();
            } else {
                const TStringList *lines = form->TextDataList();
                dataListBytes = double(lines->Lines().AllocatedBytes()) / lines->Count();
            }
        }
        const auto [textbookLines, textbookItems] = TextbookBytesPerLine(n, FFont);
        Add(kDataListBytes, n, dataListBytes, textbookLines, u"B/line");
        Add(kListCopyBytes, n, listCopyBytes, textbookItems, u"B/line");
    }

    // How long the event loop is kept waiting, worst of the runs: during a generation, and during a
    // standard fill, whose copy into the list pumps no events.
    void MeasureWaits(int n)
    {
        // The worst run is kept, not the median: runs of 3, 4 and 40 ms give 40, because a single
        // long wait is what a user notices.
        const int runs = RunsFor(n, FOptions);
        Progress(QStringLiteral("N = %1: event-loop waits").arg(Thousands(n)));
        double oursGeneration = 0, textbookGeneration = 0, oursFill = 0, textbookFill = 0;
        for (int r = 0; r < runs; ++r) {
            TLoopProbe probe;
            {
                // The block ends the life of these lines before the textbook way makes its own, so
                // the two are never held together.
                TStringList lines;
                SettleHeap();
                probe.Start();
                GenerateLines(lines, n, *Application, [] { return true; });
                oursGeneration = std::max(oursGeneration, probe.Stop());
            }
            {
                QStringList lines;
                SettleHeap();
                probe.Start();
                TextbookGenerate(lines, n, true);
                textbookGeneration = std::max(textbookGeneration, probe.Stop());
            }
            // The temporary window lives until the end of the statement, so it outlasts its fill
            // and is gone before the textbook window is made.
            oursFill = std::max(oursFill, OursFill(*NewForm(n), true, true).LongestWait);
            textbookFill = std::max(textbookFill, TextbookFill(*NewTextbook(n, FFont), true, true).LongestWait);
        }
        Add(kGenerationWait, n, oursGeneration, textbookGeneration, u"ms");
        Add(kStandardWait, n, oursFill, textbookFill, u"ms");
    }

    std::vector<TFigure> Figures() const { return Sorted(FFigures); }

private:
    // An empty value marks a figure that could not be measured; it is stored as such, so that a
    // row can hold one side without the other.
    void Add(const QString &measure, int n, std::optional<double> ours, std::optional<double> textbook,
             QStringView unit)
    {
        FFigures.push_back({measure, n, ours, textbook, unit.toString()});
    }

    const TOptions &FOptions;
    std::unique_ptr<TForm1> FForm; // shown and idle while the generation alone is measured
    QFont FFont;
    std::unique_ptr<TextbookWindow> FTextbook;
    std::vector<TFigure> FFigures;
};

// The options from the command line; with `helpOnly`, prints their help instead and returns none.
std::optional<TOptions> ParseOptions(const QStringList &arguments, bool helpOnly = false)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures both ways of filling the list against the textbook Qt way."));
    parser.addHelpOption();
    const QCommandLineOption sizes(u"sizes"_s, u"The values of N, comma-separated."_s, u"list"_s);
    const QCommandLineOption repeat(u"repeat"_s, u"Runs for each figure (default: 9 to 3, fewer for larger N)."_s,
                                    u"k"_s);
    const QCommandLineOption plot(u"plot"_s, u"Writes an SVG plot of fill time against N to this file."_s, u"file"_s);
    const QCommandLineOption window(u"textbook-window"_s,
                                    u"Measures nothing: shows the textbook way's window until it is closed, "
                                    u"for measuring it from outside as the program is (see outside.py)."_s);
    const QCommandLineOption waitsOnly(u"waits-only"_s,
                                       u"Measures only the longest event-loop waits, at the largest size: a quick "
                                       u"look under taskset -c 0 or -c 0,1."_s);
    parser.addOptions({sizes, repeat, plot, window, waitsOnly});
    if (helpOnly) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return std::nullopt;
    }
    // On an unknown option this prints an error and ends the program itself, so the checks below
    // see only options that are known.
    parser.process(arguments);

    TOptions options;
    if (parser.isSet(sizes)) {
        options.Sizes.clear();
        // Empty parts are skipped and spaces trimmed, so "10000,, 50000" gives two sizes, while
        // "," gives none and is refused below. A size given twice is kept and measured twice.
        for (const QString &item : parser.value(sizes).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = item.trimmed().toInt(&ok);
            // Both limits are allowed: 10000 passes and 9999 is refused. One bad size refuses the
            // whole list, so no long run starts on part of what was asked for.
            if (!ok || n < kMinN || n > kMaxN) {
                std::fprintf(stderr, "listfill_bench: not a size from %d to %d: %s\n", kMinN, kMaxN, qPrintable(item));
                return std::nullopt;
            }
            options.Sizes.push_back(n);
        }
        std::sort(options.Sizes.begin(), options.Sizes.end());
        if (options.Sizes.empty()) {
            std::fprintf(stderr, "listfill_bench: no sizes given\n");
            return std::nullopt;
        }
    }
    if (parser.isSet(repeat)) {
        bool ok = false;
        options.Repeat = parser.value(repeat).toInt(&ok);
        // Text that is not a number and a plain 0 are both refused. 0 is kept to mean that no
        // count was given, which RunsFor relies on.
        if (!ok || options.Repeat < 1) {
            std::fprintf(stderr, "listfill_bench: --repeat needs a whole number above 0\n");
            return std::nullopt;
        }
    }
    options.Plot = parser.value(plot);
    options.TextbookWindow = parser.isSet(window);
    options.WaitsOnly = parser.isSet(waitsOnly);
    return options;
}

// Whether the command line asks for help, which needs no window.
bool AsksForHelp(int argc, char **argv)
{
    // Starts at 1 to pass over the program's name. An argument counts wherever it stands, so
    // "--plot -h" prints the help too.
    for (int i = 1; i < argc; ++i)
        for (const char *help : {"-h", "--help", "-help", "-?", "--help-all"})
            if (std::strcmp(argv[i], help) == 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before the toolkit starts: printing the options needs no window.
    if (AsksForHelp(argc, argv)) {
        // The core application needs no display, and gives the parser the arguments and the
        // program's name for the usage line.
        const QCoreApplication core(argc, argv);
        ParseOptions(QCoreApplication::arguments(), true);
        return 0;
    }
    TApplication application(argc, argv);
    if (const QString reason = application.Initialize(); !reason.isEmpty()) {
        std::fprintf(stderr, "listfill_bench: %s (or set QT_QPA_PLATFORM=offscreen, as scripts/bench.sh does)\n",
                     qPrintable(reason));
        return 1;
    }
    // Readied at once, as the benchmark runs no event loop of the program's.
    if (const QString reason = application.FinishStarting(); !reason.isEmpty()) {
        std::fprintf(stderr, "listfill_bench: %s\n", qPrintable(reason));
        return 1;
    }
    const std::optional<TOptions> options = ParseOptions(QCoreApplication::arguments());
    // ParseOptions has already said why on stderr, so only the exit code is left: 2 for refused
    // options, against 1 when the toolkit cannot start or the plot cannot be written.
    if (!options)
        return 2;

    if (options->TextbookWindow) {
        QCoreApplication::setApplicationName(QStringLiteral("listfill")); // as outside.py finds the program
        // The form is made only to ask for its font; it is never shown and is gone at the end of
        // this line.
        const QFont font = TForm1().font(); // the same font as the program's window
        TextbookWindow window(font);
        window.show();
        // Closing the window is what makes exec() return and ends the program.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        return QApplication::exec();
    }

    TBench bench(*options);
    for (const int n : options->Sizes)
        if (!options->WaitsOnly)
            bench.MeasureSize(n);
    // Runs with --waits-only as well, where it is the only measurement. The sizes are sorted, so
    // the last is the largest.
    bench.MeasureWaits(options->Sizes.back());
    const std::vector<TFigure> figures = bench.Figures();

    // Holds one count for each size, in the same order, so that the header can pair the two lists.
    std::vector<int> runs;
    for (const int n : options->Sizes)
        runs.push_back(RunsFor(n, *options));
    QString text = Header(options->Sizes, runs, TPeakMemory::UnavailableReason());
    text += u'\n';
    text += FormatTable(figures);
    text += u'\n';
    text += Targets(figures, kTargetN);
    // Written as UTF-8 whatever the locale, so that a saved table has the same bytes everywhere.
    std::fputs(text.toUtf8().constData(), stdout);

    // Comes after the table is printed, so a file that cannot be written costs only the plot and
    // not the measurements.
    if (!options->Plot.isEmpty()) {
        if (!WritePlot(options->Plot, figures, {kStandardFill, kVirtualFill},
                       u"Fill time against N, log scales (smaller is better)"_s)) {
            std::fprintf(stderr, "listfill_bench: cannot write %s\n", qPrintable(options->Plot));
            return 1;
        }
        std::printf("\nPlot written to %s\n", qPrintable(options->Plot));
    }
    return 0;
}
