// SPDX-License-Identifier: MIT
#include <core/tlistrows.h>

#include <core/errors.h>
#include <core/tstringlist.h>

#include <new>

bool TListRows::SetStyle(TListBoxStyle style)
{
    if (style == FStyle)
        return false;
    FStyle = style;
    Clear();
    return true;
}

void TListRows::SetCount(int count, const QString &listName)
{
    if (FStyle != lbVirtual)
        throw EListError(ErrorText::CountNeedsVirtualStyle(listName));
    if (count < 0)
        throw EListError(ErrorText::CountRejected(listName));
    FVirtualCount = count;
}

int TListRows::Count() const
{
    // The cast holds because lines arrive only through Assign, from a TStringList, which refuses
    // to grow past the largest int.
    return FStyle == lbVirtual ? FVirtualCount : int(FLines.Count());
}

QString TListRows::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(ErrorText::ListIndexOutOfBounds(index));
    if (FStyle == lbStandard)
        return FLines.Line(index).toString();
    return FRowText ? FRowText(index) : QString();
}

void TListRows::Clear()
{
    // Both styles' state is reset, so SetStyle can call this after switching without rows of the
    // old style lingering.
    FLines.Clear();
    FVirtualCount = 0;
}

void TListRows::Assign(const TStringList &lines)
{
    if (FStyle != lbStandard)
        throw EListError(ErrorText::CannotInsertLine());
    try {
        FLines.Assign(lines.Lines());
    } catch (const std::bad_alloc &) {
        // The store has by then either emptied itself or kept the leading lines that fitted, so
        // Count() and Strings() still agree after the throw.
        throw EListError(ErrorText::CannotInsertLine());
    }
}
