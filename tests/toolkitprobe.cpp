// SPDX-License-Identifier: MIT
// What the toolkit really does when it starts, beside what platform/toolkit says of it, for
// tests/window/test_toolkit_facts.py, which runs it on each platform:
//   toolkit_probe threads   starts the toolkit and a window, and compares the threads that the toolkit
//                           starts for itself besides its pool's with ToolkitThreads;
//   toolkit_probe options   starts the toolkit with every one of ToolkitOptions on its command line, and
//                           compares those that the toolkit left there with those marked LeftInArgv;
//                           and the options of Qt's documentation that the table lacks, which must be left;
//   toolkit_probe painting  starts the toolkit and a window, gives painting its threads as the program
//                           does (StartToolkitPool), then paints, scales and converts large images in the
//                           ways the toolkit splits across threads: no thread may start for them, and the
//                           toolkit's pool keeps a thread only where painting takes it from there;
//   toolkit_probe kept      prints how many threads of the toolkit's pool the program keeps at idle for
//                           painting, as it finds out where painting takes them (0 or 1).
//   toolkit_probe palette   starts the toolkit as the program does and prints the colours of its palette that
//                           the window shows, as Qt read them from the desktop (for test_high_contrast.py).
// Each prints what it found and ends with exit code 0 when it matched, 1 when not.
#include <toolkit/toolkitoptions.h>
#include <toolkit/toolkitstart.h>
#include <toolkit/toolkitthreads.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

void Escaped(std::exception_ptr) noexcept
{
    std::fputs("toolkit_probe: an exception escaped an event\n", stderr);
}

// The names of this process's threads but the main one and those of the toolkit's pool.
QStringList ToolkitOwnThreads()
{
    QStringList names;
    const QString self = QString::number(getpid());
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (task == self || !comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (name != u"Thread (pooled)")
            names << name;
    }
    return names;
}

// Starts the toolkit as the program does, or says in one line why it cannot.
bool Started(int &argc, char **argv, TToolkitStart &toolkit)
{
    toolkit = StartToolkit(argc, argv, &Escaped);
    if (!toolkit.Application)
        std::fprintf(stderr, "toolkit_probe: %s\n", qPrintable(toolkit.Refusal));
    return bool(toolkit.Application);
}

int CompareThreads(int argc, char **argv)
{
    TToolkitStart toolkit;
    if (!Started(argc, argv, toolkit))
        return 1;
    const QString platform = QGuiApplication::platformName();
    const int expected = ToolkitThreads(platform);
    QWidget window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fputs("toolkit_probe: the window was never shown\n", stderr);
        return 1;
    }
    // The toolkit starts some of its threads once the window is up (the accessibility bridge's bus):
    // wait for as many as expected, then a while longer for any more.
    const QDeadlineTimer deadline(10s);
    while (ToolkitOwnThreads().size() < expected && !deadline.hasExpired())
        QTest::qWait(10);
    QTest::qWait(500);
    const QStringList names = ToolkitOwnThreads();
    std::printf("%s: %lld threads of the toolkit's own (%s), %d expected\n", qPrintable(platform),
                qlonglong(names.size()), qPrintable(names.join(u", ")), expected);
    return names.size() == expected ? 0 : 1;
}

// This process's threads, by their ids in /proc.
QStringList Threads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

qsizetype PooledThreads()
{
    qsizetype pooled = 0;
    for (const QString &task : Threads()) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        pooled += comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == u"Thread (pooled)";
    }
    return pooled;
}

// Large paints of every kind that the toolkit may split across threads, in each of the image formats that
// take their own paths, and a whole window's: the threads that started meanwhile.
QStringList PaintLarge(QWidget &window)
{
    const QStringList before = Threads();
    for (const QImage::Format format :
         {QImage::Format_RGBA8888, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGB16}) {
        QImage image(1200, 900, format);
        image.fill(Qt::gray);
        {
            QPainter painter(&image);
            painter.fillRect(image.rect(), Qt::darkBlue);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRectF(0.5, 0.5, 1100, 800), QColor(200, 10, 10, 100));
            painter.drawImage(QRectF(3.5, 3.5, 1000, 700), image.scaled(600, 400));
        }
        (void)image.scaled(700, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        (void)image.scaled(1800, 1400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        (void)image.convertToFormat(QImage::Format_RGB888);
        (void)image.convertToFormat(QImage::Format_ARGB32);
    }
    window.resize(1000, 700);
    (void)window.grab();
    QStringList appeared;
    for (const QString &task : Threads())
        if (!before.contains(task))
            appeared << task;
    return appeared;
}

// The toolkit started, a window shown and painting given its threads, as the program does them; false,
// once told why, where one of them failed. The toolkit keeps `argc` for as long as it runs.
bool StartAsTheProgram(int &argc, char **argv, TToolkitStart &toolkit, std::optional<QWidget> &window)
{
    if (!Started(argc, argv, toolkit))
        return false;
    window.emplace().show();
    if (!QTest::qWaitForWindowExposed(&*window)) {
        std::fputs("toolkit_probe: the window was never shown\n", stderr);
        return false;
    }
    if (const QString refusal = StartToolkitPool(toolkit); !refusal.isEmpty()) {
        std::fprintf(stderr, "toolkit_probe: %s\n", qPrintable(refusal));
        return false;
    }
    return true;
}

int TellKept(int argc, char **argv)
{
    TToolkitStart toolkit;
    std::optional<QWidget> window;
    if (!StartAsTheProgram(argc, argv, toolkit, window))
        return 1;
    std::printf("%d\n", toolkit.Painting == TPaintingThreads::GlobalPool ? 1 : 0);
    return 0;
}

int ComparePainting(int argc, char **argv)
{
    TToolkitStart toolkit;
    std::optional<QWidget> window;
    if (!StartAsTheProgram(argc, argv, toolkit, window) || !window)
        return 1;
    const bool global = toolkit.Painting == TPaintingThreads::GlobalPool;
    const bool reached = global || toolkit.Painting == TPaintingThreads::None;
    const qsizetype pooledBefore = PooledThreads();
    const QStringList appeared = PaintLarge(*window);
    std::printf("%s: painting takes its threads %s; %lld threads started by large paints (%s); %lld pooled "
                "threads before them, %d expected\n",
                qPrintable(QGuiApplication::platformName()),
                global    ? "from the global pool"
                : reached ? "nowhere: it paints on the calling thread"
                          : "elsewhere",
                qlonglong(appeared.size()), qPrintable(appeared.join(u", ")), qlonglong(pooledBefore), global ? 1 : 0);
    return reached && appeared.isEmpty() && pooledBefore == (global ? 1 : 0) ? 0 : 1;
}

// A value that the toolkit accepts for each of its options that takes one.
QByteArray ValueFor(const char *option)
{
    const auto is = [option](const char *name) { return std::strcmp(option, name) == 0; };
    if (is("platform"))
        return "xcb";
    if (is("platformpluginpath"))
        return (QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")).toLocal8Bit();
    if (is("display"))
        return qgetenv("DISPLAY");
    if (is("geometry") || is("qwindowgeometry"))
        return "200x100+10+10";
    if (is("style"))
        return "Fusion";
    if (is("stylesheet") || is("qwindowicon") || is("icon"))
        return "/dev/null";
    if (is("qmljsdebugger"))
        return "port:0";
    if (is("visual"))
        return "0";
    return "toolkit_probe";
}

// Every option that Qt's documentation names for its GUI, widget and X layers, in this version or earlier
// ones, whether the table lists it or not: given to the toolkit with a value after it, one that the table
// lacks must be left in the command line with its value, or the program would read a word that the toolkit
// had taken.
constexpr const char *kDocumentedOptions[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qmljsdebugger",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "reverse",
    "session",
    "display",
    "geometry",
    "style",
    "stylesheet",
    "widgetcount",
    "graphicssystem",
    "fn",
    "font",
    "bg",
    "background",
    "fg",
    "foreground",
    "btn",
    "button",
    "name",
    "title",
    "icon",
    "visual",
    "ncols",
    "cmap",
    "im",
    "inputstyle",
    "noxim",
    "nograb",
    "dograb",
    "sync",
    "testability",
};

bool Listed(const char *name)
{
    for (const TToolkitOption &option : ToolkitOptions())
        if (std::strcmp(option.Name, name) == 0)
            return true;
    return false;
}

int CompareOptions(char *program)
{
    std::vector<QByteArray> words{program};
    QStringList expected;
    for (const TToolkitOption &option : ToolkitOptions()) {
        if (option.LeftInArgv)
            expected << QStringLiteral("-%1").arg(QLatin1StringView(option.Name));
        words.push_back(QByteArray("-") + option.Name);
        if (option.ValueName)
            words.push_back(ValueFor(option.Name));
    }
    for (const char *name : kDocumentedOptions) {
        if (Listed(name))
            continue;
        words.push_back(QByteArray("-") + name);
        words.push_back(ValueFor(name));
        expected << QString::fromLatin1(words[words.size() - 2]) << QString::fromLatin1(words.back());
    }
    std::vector<char *> argv;
    argv.reserve(size_t(words.size()) + 1);
    for (QByteArray &word : words)
        argv.push_back(word.data());
    const int given = int(argv.size()) - 1;
    argv.push_back(nullptr);
    int argc = given + 1;
    TToolkitStart toolkit = StartToolkit(argc, argv.data(), &Escaped);
    if (!toolkit.Application) {
        std::fprintf(stderr, "toolkit_probe: %s\n", qPrintable(toolkit.Refusal));
        return 1;
    }
    QStringList left;
    for (int i = 1; i < argc; ++i)
        left << QString::fromLocal8Bit(argv[i]);
    std::printf("%d words of the toolkit's options given; left: %s; expected left: %s\n", given,
                qPrintable(left.join(u' ')), qPrintable(expected.join(u' ')));
    QStringList unlisted;
    for (const char *name : kDocumentedOptions)
        if (!Listed(name) && !left.contains(QStringLiteral("-%1").arg(QLatin1StringView(name))))
            unlisted << QStringLiteral("-%1").arg(QLatin1StringView(name));
    if (!unlisted.isEmpty())
        std::printf("taken by the toolkit, though the table lacks them: %s\n", qPrintable(unlisted.join(u' ')));
    return left == expected ? 0 : 1;
}

} // namespace

int PrintPalette(int argc, char **argv)
{
    TToolkitStart toolkit;
    if (!Started(argc, argv, toolkit))
        return 1;
    const QPalette palette = QApplication::palette();
    const auto colour = [&](QPalette::ColorRole role) { return palette.color(role).name().toLatin1(); };
    std::printf("button=%s base=%s text=%s highlight=%s\n", colour(QPalette::Button).constData(),
                colour(QPalette::Base).constData(), colour(QPalette::Text).constData(),
                colour(QPalette::Highlight).constData());
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "threads") == 0) {
        int toolkitArgc = 1;
        return CompareThreads(toolkitArgc, argv);
    }
    if (argc == 2 && std::strcmp(argv[1], "options") == 0)
        return CompareOptions(argv[0]);
    if (argc == 2 && std::strcmp(argv[1], "painting") == 0) {
        int toolkitArgc = 1;
        return ComparePainting(toolkitArgc, argv);
    }
    if (argc == 2 && std::strcmp(argv[1], "kept") == 0) {
        int toolkitArgc = 1;
        return TellKept(toolkitArgc, argv);
    }
    if (argc == 2 && std::strcmp(argv[1], "palette") == 0) {
        int toolkitArgc = 1;
        return PrintPalette(toolkitArgc, argv);
    }
    std::fputs("usage: toolkit_probe threads|options|painting|kept|palette\n", stderr);
    return 2;
}
