// SPDX-License-Identifier: MIT
#pragma once

/// The rows of a list that assistive technology sees as the list's children: the run of rows in view,
/// and the current row as well when it lies outside that run, all in row order. A screen reader walks a
/// list's children one round trip each, so a list of a million rows shows it only these; every row stays
/// reachable by its number through the list's table interface.
class TShownRows
{
public:
    /// No rows.
    TShownRows() = default;
    /// The rows `first` to `last` (none when last < first), and `current` (-1: none) if outside them.
    TShownRows(int first, int last, int current);

    /// How many rows are shown.
    int Count() const;
    /// The row shown as child `child`, or -1 when there is no such child.
    int Row(int child) const;
    /// The child under which `row` is shown, or -1 when it is not shown.
    int Child(int row) const;

private:
    int RunLength() const { return FLast - FFirst + 1; }
    bool ExtraFirst() const { return FExtra >= 0 && FExtra < FFirst; }

    int FFirst = 0;
    int FLast = -1;
    int FExtra = -1; ///< the current row when it lies outside the run, otherwise -1
};
