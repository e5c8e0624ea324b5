// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// A message of the platform's errors: as the user reads it, in the user's language, and in English, for
/// standard error.
struct TErrorText
{
    QString Shown;
    QString English;
};

/// Base of the errors that the platform raises. Carries the message that the error handler shows, and
/// its English for standard error (what()).
class Exception : public std::exception
{
public:
    /// A message that reads the same in every language.
    explicit Exception(QString message);
    explicit Exception(TErrorText message);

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

/// The messages of the platform's errors. The rule for the program's error texts:
/// - An error that the window reports (the message box of the error report) reads in the user's language,
///   through the translations like every other word of the window (context "ErrorText"): the platform's
///   messages speak the system's language, and the window's design quotes them from a Japanese system,
///   so under a Japanese locale they are those texts exactly, and elsewhere English.
/// - What the program prints on standard error, where no window is or before one can be shown (the
///   command line, a display or threads it cannot have, the error report's last resort), is one line in
///   English, after the program's name, as the system's own commands write theirs: a terminal or a log
///   may not show Japanese, and the line is read by whoever started the program.
namespace ErrorText {
TErrorText ListIndexOutOfBounds(int index);
TErrorText CannotInsertLine();
TErrorText CountNeedsVirtualStyle(const QString &listName);
TErrorText CountRejected(const QString &listName);
TErrorText OutOfMemory();
TErrorText UnknownError();
} // namespace ErrorText
