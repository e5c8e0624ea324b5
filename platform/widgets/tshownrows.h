// SPDX-License-Identifier: MIT
#pragma once

/// The rows of a list whose accessible objects it keeps while they are shown: the run of rows in view, and
/// the current row as well when it lies outside that run, all in row order. A screen reader asks for
/// the rows in view at a point and reads them again and again, and names the current row in the
/// events it is sent; each must stay the same object meanwhile.
class TShownRows
{
public:
    /// No rows.
    TShownRows() = default;
    /// The rows `first` to `last` (none when last < first), and `current` (-1: none) if outside them.
    TShownRows(int first, int last, int current);

    /// How many rows are shown.
    int Count() const;
    /// The row shown at place `child` among them, in row order, or -1 when there is no such place.
    int Row(int child) const;
    /// The place among them at which `row` is shown, or -1 when it is not shown.
    int Child(int row) const;

private:
    int RunLength() const { return FLast - FFirst + 1; }
    bool ExtraFirst() const { return FExtra >= 0 && FExtra < FFirst; }

    int FFirst = 0;
    int FLast = -1;
    int FExtra = -1; ///< the current row when it lies outside the run, otherwise -1
};
