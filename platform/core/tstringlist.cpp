// SPDX-License-Identifier: MIT
#include <core/tstringlist.h>

#include <core/errors.h>

void TStringList::ThrowOutOfMemory()
{
    throw EOutOfMemory();
}

QString TStringList::Strings(int index) const
{
    // TTextStore::Line makes no range check of its own, so a bad index must be stopped here.
    if (index < 0 || index >= Count())
        throw EListError(ErrorText::ListIndexOutOfBounds(index));
    return FLines.Line(index).toString();
}
