// SPDX-License-Identifier: MIT
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

std::optional<int> HandleCommandLine(const QStringList &arguments)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(LISTFILL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a list with up to a million numbered lines, in the standard or the virtual way, "
                       "and tells what each costs.\nQt's standard options, such as -display, -platform and "
                       "-style, work too."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QString usage = QStringLiteral("Usage: listfill [--help] [--version] [Qt's options]");
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "listfill: %s %s\n", qPrintable(parser.errorText()), qPrintable(usage));
        return 2;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        std::fprintf(stderr, "listfill: takes no arguments, but was given '%s'. %s\n",
                     qPrintable(extra.join(QStringLiteral("' '"))), qPrintable(usage));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(arguments); // prints the help with the toolkit's options, which only it knows, and ends
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}
