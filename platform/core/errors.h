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

/// The messages of the platform's errors, as the user reads them.
namespace ErrorText {
QString ListIndexOutOfBounds(int index);
QString CannotInsertLine();
QString CountNeedsVirtualStyle(const QString &listName);
QString CountRejected(const QString &listName);
QString OutOfMemory();
} // namespace ErrorText
