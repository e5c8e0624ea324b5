// SPDX-License-Identifier: MIT
#include <core/tlistrows.h>

#include <core/errors.h>
#include <core/tstringlist.h>

#include <new>

bool TListRows::SetStyle(TListBoxStyle style)
{
    if (style == FStyle)
        return false;
    // Set before Clear, whose RowsReplaced signal makes listeners read Count() by the new style.
    FStyle = style;
    Clear();
    return true;
}

void TListRows::SetCount(int count)
{
    if (FStyle != lbVirtual)
        throw EListError(ErrorText::CountNeedsVirtualStyle(objectName()));
    if (count < 0)
        throw EListError(ErrorText::CountRejected(objectName()));
    // Zero is accepted; the signal goes out even for an unchanged count, since the texts behind
    // the rows may differ.
    FVirtualCount = count;
    Q_EMIT RowsReplaced();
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
    // Both are reset because Count() reads one or the other, depending on the style.
    FLines.Clear();
    FVirtualCount = 0;
    Q_EMIT RowsReplaced();
}

void TListRows::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        Q_EMIT UpdateBegun();
}

void TListRows::EndUpdate()
{
    // An unmatched call is ignored: a count of -1 would keep the next BeginUpdate from emitting
    // UpdateBegun.
    if (FUpdateCount == 0)
        return;
    // After two BeginUpdate calls, the first EndUpdate goes from 2 to 1 and stays silent; the
    // second reaches 0 and emits.
    --FUpdateCount;
    if (FUpdateCount > 0)
        return;
    Q_EMIT UpdateEnded();
}

void TListRows::Assign(const TStringList &lines)
{
    if (FStyle != lbStandard)
        throw EListError(ErrorText::CannotInsertLine());
    try {
        FLines.Assign(lines.Lines());
    } catch (const std::bad_alloc &) {
        Q_EMIT RowsReplaced(); // the rows copied before memory ran out stay, and are shown
        throw EListError(ErrorText::CannotInsertLine());
    } catch (...) {
        Q_EMIT RowsReplaced();
        throw;
    }
    Q_EMIT RowsReplaced();
}
