// SPDX-License-Identifier: MIT
#include <core/errors.h>

#include <QCoreApplication>

// Carries each error message in two forms: the text shown to the user, and UTF-8 bytes that what()
// can return without converting or allocating. The functions in ErrorText build both forms from
// one English source string, with the same arguments put into each.
Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FWhat(FMessage.toUtf8())
{
}

Exception::Exception(TErrorText message)
    : FMessage(std::move(message.Shown))
    , FWhat(message.English.toUtf8())
{
}

EOutOfMemory::EOutOfMemory()
    : Exception(ErrorText::OutOfMemory())
{
}

namespace ErrorText {

namespace {

// The English source, and its translation for the user, with the same arguments.
template <class... Arguments>
TErrorText Text(const char *source, const Arguments &...arguments)
{
    // Without arguments there is no placeholder to fill, so arg() is left out.
    if constexpr (sizeof...(Arguments) == 0)
        return {QCoreApplication::translate("ErrorText", source), QString::fromUtf8(source)};
    else
        return {QCoreApplication::translate("ErrorText", source).arg(arguments...),
                QString::fromUtf8(source).arg(arguments...)};
}

} // namespace

TErrorText ListIndexOutOfBounds(int index)
{
    // QT_TRANSLATE_NOOP returns the literal unchanged and marks it for Qt's string extraction,
    // which cannot see it through the source parameter of Text. Its context must match the one
    // Text looks up.
    return Text(QT_TRANSLATE_NOOP("ErrorText", "List index out of bounds (%1)"), index);
}

TErrorText CannotInsertLine()
{
    return Text(QT_TRANSLATE_NOOP("ErrorText", "The line cannot be inserted"));
}

TErrorText CountNeedsVirtualStyle(const QString &listName)
{
    return Text(QT_TRANSLATE_NOOP("ErrorText", "The list box (%1) must have the Virtual style for its Count to be set"),
                listName);
}

TErrorText CountRejected(const QString &listName)
{
    return Text(QT_TRANSLATE_NOOP("ErrorText", "An error occurred while setting the value of %1.Count"), listName);
}

TErrorText OutOfMemory()
{
    return Text(QT_TRANSLATE_NOOP("ErrorText", "Out of memory"));
}

TErrorText UnknownError()
{
    return Text(QT_TRANSLATE_NOOP("ErrorText", "An unknown error occurred"));
}

} // namespace ErrorText
