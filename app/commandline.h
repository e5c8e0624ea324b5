// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

/// What the command line asks for, read once before the toolkit starts: the program's own options, --help
/// (with --help-all, which adds the toolkit's) and --version, amid the toolkit's own (-display, -platform,
/// -style, ...), which the toolkit takes for itself when it starts.
class TCommandLine
{
public:
    enum class TRequest { Run, Help, HelpAll, Version, Refused };

    /// Reads `arguments`, the program's name first. `version` is what --version tells.
    TCommandLine(const QStringList &arguments, const QString &version);

    TRequest Request() const { return FRequest; }

    /// Answers a request other than Run: prints the help or the version on stdout, or, for a command line
    /// that is refused, one line saying why with the usage on stderr. Returns the exit code: 0 after --help
    /// or --version, 2 after a refusal.
    int Answer() const;

private:
    TRequest FRequest = TRequest::Run;
    QString FText; // the help, the version or why the command line is refused
};
