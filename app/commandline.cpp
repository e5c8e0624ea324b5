// SPDX-License-Identifier: MIT
#include <app/commandline.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

const QString kHelpAll = QStringLiteral("help-all");

// The parser of the program's options, --help (with --help-all, which adds the toolkit's) and --version.
struct TParser
{
    TParser()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral(LISTFILL_VERSION));
        Parser.setApplicationDescription(
            QStringLiteral("Fills a list with up to a million numbered lines, in the standard or the virtual way, "
                           "and tells what each costs.\nQt's standard options, such as -display, -platform and "
                           "-style, work too."));
    }

    QCommandLineParser Parser;
    const QCommandLineOption Help = Parser.addHelpOption();
    const QCommandLineOption Version = Parser.addVersionOption();
};

} // namespace

std::optional<int> HandleCommandLine(const QStringList &arguments)
{
    TParser p;
    const QString usage = QStringLiteral("Usage: listfill [--help] [--version] [Qt's options]");
    if (!p.Parser.parse(arguments)) {
        std::fprintf(stderr, "listfill: %s %s\n", qPrintable(p.Parser.errorText()), qPrintable(usage));
        return 2;
    }
    if (const QStringList extra = p.Parser.positionalArguments(); !extra.isEmpty()) {
        std::fprintf(stderr, "listfill: takes no arguments, but was given '%s'. %s\n",
                     qPrintable(extra.join(QStringLiteral("' '"))), qPrintable(usage));
        return 2;
    }
    if (p.Parser.isSet(kHelpAll))
        p.Parser.process(arguments); // prints the help with the toolkit's options, which only it knows, and ends
    if (p.Parser.isSet(p.Help)) {
        std::fputs(qPrintable(p.Parser.helpText()), stdout);
        return 0;
    }
    if (p.Parser.isSet(p.Version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

bool AsksForHelpOrVersion(const QStringList &arguments)
{
    TParser p;
    return p.Parser.parse(arguments) && p.Parser.positionalArguments().isEmpty()
           && (p.Parser.isSet(p.Help) || p.Parser.isSet(kHelpAll) || p.Parser.isSet(p.Version));
}
