// SPDX-License-Identifier: MIT
#include <app/commandline.h>
#include <toolkit/toolkitoptions.h>

#include <listfill-config.h>

#include <QCommandLineParser>

#include <cstdio>

namespace {

// The constructor parses the arguments once and settles on one request and the text that answers
// it, so Answer only prints and returns an exit code. The parser has to know the toolkit's options
// too, since an unknown option makes it refuse the whole line. The cases are tested in a fixed
// order: a refusal, the full help, the help, then the version, so a line with both --help and
// --version gets the help.
const QString kUsage = QStringLiteral("Usage: " LISTFILL_NAME " [--help] [--version] [Qt's options]");

// The parser's help, whose first line would name the program as "<executable_name>" before the toolkit
// has started.
QString HelpText(const QCommandLineParser &parser)
{
    return QStringLiteral("Usage: " LISTFILL_NAME " [options]\n") + parser.helpText().section(u'\n', 1);
}

// The parser of the program's options, and of the toolkit's, which --help-all lists and --help does not.
struct TParser
{
    explicit TParser(bool listToolkitOptions)
    {
        // As the toolkit reads its own: -display is one option, not the letters d, i, s, ...
        Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        Parser.setApplicationDescription(
            QStringLiteral("Fills a list with up to a million numbered lines, in the standard or the virtual way, "
                           "and tells what each costs.\nQt's standard options, such as -display, -platform and "
                           "-style, work too."));
        for (const TToolkitOption &toolkit : ToolkitOptions()) {
            QCommandLineOption option(QString::fromLatin1(toolkit.Name), QString::fromLatin1(toolkit.Description));
            // The value name makes the option take a value: in "-display :0", ":0" then belongs to
            // -display and is not a stray argument that gets the line refused.
            if (toolkit.ValueName)
                option.setValueName(QString::fromLatin1(toolkit.ValueName));
            if (!listToolkitOptions)
                option.setFlags(QCommandLineOption::HiddenFromHelp);
            Parser.addOption(option);
        }
    }

    QCommandLineParser Parser;
    const QCommandLineOption Help = Parser.addHelpOption();
    const QCommandLineOption Version = Parser.addVersionOption();
};

} // namespace

TCommandLine::TCommandLine(const QStringList &arguments, const QString &version)
{
    TParser p(false);
    if (!p.Parser.parse(arguments)) {
        FRequest = TRequest::Refused;
        FText = p.Parser.errorText();
    } else if (const QStringList extra = p.Parser.positionalArguments(); !extra.isEmpty()) {
        FRequest = TRequest::Refused;
        // The separator closes one quote and opens the next, so the arguments a and b read as 'a'
        // 'b'.
        FText = QStringLiteral("takes no arguments, but was given '%1'.").arg(extra.join(QStringLiteral("' '")));
    } else if (p.Parser.isSet(QStringLiteral("help-all"))) {
        FRequest = TRequest::HelpAll;
        // Needs a second parser, because the first one was built with the toolkit's options
        // hidden.
        FText = HelpText(TParser(true).Parser);
    } else if (p.Parser.isSet(p.Help)) {
        FRequest = TRequest::Help;
        FText = HelpText(p.Parser);
    } else if (p.Parser.isSet(p.Version)) {
        FRequest = TRequest::Version;
        FText = QStringLiteral(LISTFILL_NAME " %1\n").arg(version);
    }
}

int TCommandLine::Answer() const
{
    switch (FRequest) {
    case TRequest::Run: break;
    case TRequest::Help:
    case TRequest::HelpAll:
    case TRequest::Version: std::fputs(qPrintable(FText), stdout); return 0;
    // A refusal goes to stderr, so that a script reading stdout gets no error text.
    case TRequest::Refused:
        std::fprintf(stderr, LISTFILL_NAME ": %s %s\n", qPrintable(FText), qPrintable(kUsage));
        return 2;
    }
    return 0;
}
