// SPDX-License-Identifier: MIT
#include <widgets/tshownrows.h>

#include <algorithm>

// Converts between child indexes and row numbers by arithmetic alone; a reversed range becomes a
// run of length zero.
TShownRows::TShownRows(int first, int last, int current)
    : FFirst(first)
    , FLast(std::max(first - 1, last))
    , FExtra(current >= 0 && (current < first || current > FLast) ? current : -1)
{
}

int TShownRows::Count() const
{
    return RunLength() + (FExtra >= 0 ? 1 : 0);
}

int TShownRows::Row(int child) const
{
    if (child < 0 || child >= Count())
        return -1;
    // For rows 10 to 12 plus 5, child 1 is 10.
    if (ExtraFirst())
        return child == 0 ? FExtra : FFirst + child - 1;
    return child < RunLength() ? FFirst + child : FExtra;
}

int TShownRows::Child(int row) const
{
    // Without this, -1 would match an absent FExtra below.
    if (row < 0)
        return -1;
    if (row >= FFirst && row <= FLast)
        return row - FFirst + (ExtraFirst() ? 1 : 0);
    if (row == FExtra)
        return ExtraFirst() ? 0 : RunLength();
    return -1;
}
