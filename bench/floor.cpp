// SPDX-License-Identifier: MIT
// The floor: the least that this machine takes for a fill, measured with nothing of the program in it
// but what a fill cannot do without.
//
//   listfill_floor              generates 1,000,001 lines in order on one thread, as a fill must, and
//                               prints what that costs into pages already mapped and into fresh ones;
//   listfill_floor --window     shows a window of the program's layout whose buttons make the lines the
//                               same way, the first time into fresh pages, with the program's page
//                               helpers mapping them in ahead, and from then on into those same pages,
//                               and then show them in the program's list, in its virtual style, which
//                               paints the rows in view; the label says how many rows. Nothing else: no
//                               data list, no fill's steps, no report of its cost. Measured from outside
//                               (outside.py), a first fill there is the floor of a first fill, and a
//                               second the floor of a fill into pages already mapped.
//
// Each line goes in as the program's do: four spaces and at least six digits, a byte a character
// (Latin-1), one fixed-size copy of 16 bytes into one buffer and its end offset into a second, 14 bytes
// a line at N = 1,000,000.
// The clock is read every 256 lines and the events are handled as often as the program's pump asks
// for them (TEventPump::kInterval).

#include <core/eventpump.h>
#include <core/pagehelpers.h>
#include <widgets/tlistbox.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr int kN = 1000000;
constexpr int kRuns = 11;
constexpr qsizetype kPadded = 16;

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Lines 0 to n into `text` and `ends`, in order, with the events handled every kInterval; with
// `pace` set, telling the page helpers how far the lines have come, as the program's text store does.
void Generate(char *text, quint32 *ends, int n, bool pace = false)
{
    constexpr qsizetype kPaceEvery = qsizetype(512) << 10; // bytes, as the program's
    qsizetype nextPace = pace ? kPaceEvery : std::numeric_limits<qsizetype>::max();
    char line[kPadded + 1] = "    000000";
    qsizetype length = 10, at = 0;
    auto lastPump = std::chrono::steady_clock::now();
    for (int i = 0;; ++i) {
        if (at + kPadded >= nextPace) {
            nextPace = at + kPaceEvery;
            PageHelpers::Pace(text, size_t(at));
            PageHelpers::Pace(ends, size_t(i) * sizeof(quint32));
        }
        std::memcpy(text + at, line, kPadded);
        at += length;
        ends[i] = quint32(at);
        if ((i & 255) == 255) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastPump >= TEventPump::kInterval) {
                QCoreApplication::processEvents();
                lastPump = now;
            }
        }
        if (i == n)
            break;
        qsizetype digit = length - 1;
        while (digit >= 4 && line[digit] == '9')
            line[digit--] = '0';
        if (digit >= 4) {
            ++line[digit];
        } else { // one digit more: 999999 -> 1000000
            line[4] = '1';
            line[length++] = '0';
        }
    }
}

struct TBlock
{
    size_t TextBytes = size_t(kN) * 11 + kPadded;
    size_t EndsBytes = size_t(kN + 1) * sizeof(quint32);
    char *Memory = nullptr;

    TBlock()
    {
        Memory = static_cast<char *>(
            mmap(nullptr, TextBytes + EndsBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (Memory == MAP_FAILED)
            std::abort();
    }
    ~TBlock() { munmap(Memory, TextBytes + EndsBytes); }
    char *Text() const { return Memory; }
    quint32 *Ends() const { return reinterpret_cast<quint32 *>(Memory + TextBytes); }
};

struct TFigure
{
    double Cpu, Wall;
};

TFigure Median(const std::vector<TFigure> &runs)
{
    std::vector<double> cpu, wall;
    for (const TFigure &run : runs) {
        cpu.push_back(run.Cpu);
        wall.push_back(run.Wall);
    }
    std::nth_element(cpu.begin(), cpu.begin() + std::ptrdiff_t(cpu.size() / 2), cpu.end());
    std::nth_element(wall.begin(), wall.begin() + std::ptrdiff_t(wall.size() / 2), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

template <class Work>
TFigure Measure(Work &&work)
{
    const double cpu = ThreadSeconds(), wall = WallSeconds();
    work();
    return {ThreadSeconds() - cpu, WallSeconds() - wall};
}

void Print(const char *what, TFigure figure)
{
    std::printf("| %s | %.2f ms | %.2f ms |\n", what, figure.Cpu * 1000, figure.Wall * 1000);
}

int MeasureGeneration()
{
    std::vector<TFigure> mapped, fresh, mapping, copying;
    TBlock kept;
    std::memset(kept.Memory, 0, kept.TextBytes + kept.EndsBytes);
    TBlock copy;
    std::memset(copy.Memory, 0, copy.TextBytes + copy.EndsBytes);
    for (int run = 0; run < kRuns; ++run) {
        mapped.push_back(Measure([&] { Generate(kept.Text(), kept.Ends(), kN); }));
        {
            TBlock block;
            fresh.push_back(Measure([&] { Generate(block.Text(), block.Ends(), kN); }));
        }
        {
            TBlock block;
            mapping.push_back(Measure([&] { std::memset(block.Memory, 0, block.TextBytes + block.EndsBytes); }));
        }
        copying.push_back(Measure([&] { std::memcpy(copy.Memory, kept.Memory, kept.TextBytes + kept.EndsBytes); }));
    }
    std::printf("On one thread, N = %d, medians of %d runs\n\n| | thread CPU | wall |\n|---|---:|---:|\n", kN, kRuns);
    Print("generating the lines into mapped pages", Median(mapped));
    Print("generating the lines into fresh pages", Median(fresh));
    Print("mapping in 15 MB of fresh pages alone", Median(mapping));
    Print("copying 15 MB into mapped pages", Median(copying));
    return 0;
}

class TFloorWindow final : public QWidget
{
public:
    TFloorWindow()
    {
        setWindowTitle(QStringLiteral("Form1"));
        resize(284, 158);
        QFont face = font(); // the program's face, at its size
        face.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                          QStringLiteral("Noto Sans CJK JP")});
        face.setPixelSize(12);
        setFont(face);
        auto *panel = new QWidget;
        panel->setFixedWidth(94);
        auto *standard = new QPushButton(QStringLiteral("lbStandard"), panel);
        standard->setGeometry(11, 20, 75, 25);
        auto *virtualButton = new QPushButton(QStringLiteral("lbVirtual"), panel);
        virtualButton->setGeometry(11, 46, 75, 25);
        FEntry->setParent(panel);
        FEntry->setRange(10000, 1000000);
        FEntry->setSingleStep(1000);
        FEntry->setValue(50000);
        FEntry->setGeometry(13, 75, 73, 21);
        FLabel->setParent(panel);
        FLabel->setGeometry(2, 102, 90, 48);
        FLabel->setWordWrap(true);
        FList->SetItemHeight(12);
        FList->Items().SetStyle(lbVirtual);
        FList->SetOnData([this](QWidget *, int index, QString &text) { RowText(index, text); });
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(FList);
        layout->addWidget(panel);
        connect(standard, &QPushButton::clicked, this, [this] { Fill(FEntry->value() + 1); });
        connect(virtualButton, &QPushButton::clicked, this, [this] { Fill(FEntry->value()); });
    }

private:
    // What the program's fills cannot do without: the lines into fresh pages, mapped in ahead by the
    // page helpers, then the list told their count, which paints the rows in view from them. From the
    // second fill on the lines go into the pages that the first mapped in, as the program's go into the
    // blocks that its last fill kept.
    void Fill(int rows)
    {
        const int n = FEntry->value();
        FList->Items().SetCount(0);
        const bool fresh = !FBlock;
        if (fresh) {
            FBlock = std::make_unique<TBlock>(); // a million lines' worth, as in the measurement above
            PageHelpers::Prefault(FBlock->Text(), FBlock->TextBytes, FBlock->Ends(), FBlock->EndsBytes);
        }
        Generate(FBlock->Text(), FBlock->Ends(), n, fresh);
        FList->Items().SetCount(rows);
        FLabel->setText(QStringLiteral("%1 rows").arg(rows));
    }

    void RowText(int index, QString &text) const
    {
        const quint32 begin = index == 0 ? 0 : FBlock->Ends()[index - 1];
        text = QLatin1String(FBlock->Text() + begin, qsizetype(FBlock->Ends()[index] - begin));
    }

    std::unique_ptr<TBlock> FBlock;
    TListBox *FList = new TListBox;
    QSpinBox *FEntry = new QSpinBox;
    QLabel *FLabel = new QLabel;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--window"))) {
        QCoreApplication::setApplicationName(QStringLiteral("listfill")); // as outside.py finds the program
        TFloorWindow window;
        window.show();
        return QApplication::exec();
    }
    return MeasureGeneration();
}
