// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// Base of the errors that the platform raises. Carries the message that the error handler shows.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

/// A list refused an operation: an index out of range, a row it cannot take, a count it cannot set.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

/// Memory ran out while storing data.
class EOutOfMemory : public Exception
{
public:
    EOutOfMemory();
};

/// The messages of the platform's errors, as the user reads them. The rule for the program's error texts:
/// - An error that the window reports (the message box of the error report) reads as one of these, in
///   Japanese whatever the user's language: they are fixed texts of the program's behaviour, the same
///   in every language the label speaks, so they are not translated (i18n/ holds the label's words).
/// - What the program prints on standard error, where no window is or before one can be shown (the
///   command line, a display or threads it cannot have, the error report's last resort), is one line in
///   English, after the program's name, as the system's own commands write theirs: a terminal or a log
///   may not show Japanese, and the line is read by whoever started the program.
namespace ErrorText {
QString ListIndexOutOfBounds(int index);
QString CannotInsertLine();
QString CountNeedsVirtualStyle(const QString &listName);
QString CountRejected(const QString &listName);
QString OutOfMemory();
} // namespace ErrorText
