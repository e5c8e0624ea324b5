// SPDX-License-Identifier: MIT
#include <core/tstringlist.h>

#include <core/errors.h>

#include <limits>

void TStringList::Add(QStringView line)
{
    if (FLines.Count() == std::numeric_limits<int>::max())
        ThrowOutOfMemory();
    try {
        FLines.Append(line);
    } catch (const std::bad_alloc &) {
        ThrowOutOfMemory();
    }
}

void TStringList::ThrowOutOfMemory()
{
    throw EOutOfMemory();
}

QString TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(ErrorText::ListIndexOutOfBounds(index));
    return FLines.Line(index).toString();
}
