// SPDX-License-Identifier: MIT
#pragma once

#include <core/listboxapi.h>
#include <core/textstore.h>

#include <QString>

#include <functional>

class TStringList;

/// The rows of a list box, without any window: in the standard style its own copy of every row, in the
/// virtual style a count, with each row's text asked for when it is needed. It keeps the rules that the
/// fills rely on and raises the list's errors; the list box shows it, and the tests use it as it is.
class TListRows
{
public:
    /// Answers the text of row `index` in the virtual style, at once.
    using TRowText = std::function<QString(int index)>;

    TListBoxStyle Style() const { return FStyle; }
    /// Changing the style drops the rows; setting the style the rows already have changes nothing.
    /// Returns whether the style changed.
    bool SetStyle(TListBoxStyle style);
    /// Sets the count of the virtual style. Throws EListError, naming the list `listName`, unless the
    /// style is virtual and `count` is not negative.
    void SetCount(int count, const QString &listName);
    /// Where the virtual style's rows come from; without one they read as empty.
    void SetRowText(TRowText rowText) { FRowText = std::move(rowText); }

    int Count() const;
    /// The text of row `index`. Throws EListError when it is out of range.
    QString Strings(int index) const;
    /// Leaves no rows, in either style.
    void Clear();
    /// Replaces the standard style's rows with copies of `lines`. Throws EListError in the virtual style,
    /// and when memory runs out; the rows copied before that stay.
    void Assign(const TStringList &lines);

    /// The standard style's rows, for tests that make their memory run out.
    const TTextStore &LinesForTests() const { return FLines; }
    /// The memory held for the rows, in bytes.
    qsizetype RowBytes() const { return FLines.AllocatedBytes(); }

private:
    TListBoxStyle FStyle = lbStandard;
    TTextStore FLines;
    int FVirtualCount = 0;
    TRowText FRowText;
};
