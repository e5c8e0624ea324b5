#include <core/tstringlist.h>

#include <core/errors.h>

#include <limits>

void TStringList::Add(QStringView line)
{
    try {
        if (FLines.Count() == std::numeric_limits<int>::max())
            throw std::bad_alloc();
        FLines.Append(line);
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory();
    }
}

QString TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(ErrorText::ListIndexOutOfBounds(index));
    return FLines.Line(index).toString();
}
