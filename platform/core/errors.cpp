// SPDX-License-Identifier: MIT
#include <core/errors.h>

// Keeps each message twice, as QString and as UTF-8, so that what() can return a pointer that
// stays valid as long as the exception. FMessage is declared first, so it is filled before FWhat
// is encoded from it.
Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FWhat(FMessage.toUtf8())
{
}

EOutOfMemory::EOutOfMemory()
    : Exception(ErrorText::OutOfMemory())
{
}

namespace ErrorText {

QString ListIndexOutOfBounds(int index)
{
    return QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index);
}

QString CannotInsertLine()
{
    return QStringLiteral("行を挿入できません");
}

QString CountNeedsVirtualStyle(const QString &listName)
{
    return QStringLiteral("リストボックス (%1) の Count を設定するには Virtual スタイルでなければなりません")
        .arg(listName);
}

QString CountRejected(const QString &listName)
{
    return QStringLiteral("%1.Count の値を設定しようとしてエラーが起きました").arg(listName);
}

QString OutOfMemory()
{
    return QStringLiteral("メモリが不足しています");
}

} // namespace ErrorText
