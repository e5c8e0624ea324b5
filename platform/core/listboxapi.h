// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class TStringList;

/// How a list box gets the text of its rows.
enum TListBoxStyle {
    lbStandard, ///< the list keeps its own copy of every row
    lbVirtual, ///< the list keeps a row count and asks for each row's text when it needs it
};

/// The rows of a list box.
class IListItems
{
public:
    virtual ~IListItems() = default;

    virtual int Count() const = 0;
    /// The text of the row at `index`; in the virtual style it is asked for. Throws EListError when out of range.
    virtual QString Strings(int index) const = 0;
    /// Leaves the list with no rows.
    virtual void Clear() = 0;
    /// Stops the list redrawing itself until the matching EndUpdate.
    virtual void BeginUpdate() = 0;
    /// Lets the list redraw itself again; the outermost call repaints it at once.
    virtual void EndUpdate() = 0;
    /// Replaces the rows with copies of `lines`, in order. Throws EListError when the list cannot take
    /// a row; the rows copied before it stay.
    virtual void Assign(const TStringList &lines) = 0;
};

/// The list box operations that filling code is written against.
class IListBox
{
public:
    virtual ~IListBox() = default;

    virtual TListBoxStyle Style() const = 0;
    /// Changing the style drops the rows; setting the style the list already has changes nothing.
    virtual void SetStyle(TListBoxStyle style) = 0;
    /// Shows rows 0 to count - 1. Throws EListError unless the list is virtual and count is one it can take.
    virtual void SetCount(int count) = 0;
    virtual IListItems &Items() = 0;
    /// The memory that the list holds for its rows, in bytes.
    virtual qsizetype RowBytes() const = 0;
};
