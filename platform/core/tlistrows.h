// SPDX-License-Identifier: MIT
#pragma once

#include <core/textstore.h>

#include <QObject>
#include <QString>

#include <functional>

class TStringList;

/// How a list box gets the text of its rows.
enum TListBoxStyle {
    lbStandard, ///< the list keeps its own copy of every row
    lbVirtual, ///< the list keeps a row count and asks for each row's text when it needs it
};

/// A list box's rows, its one model: in the standard style its own copy of every row, in the virtual style a
/// count, with each row's text asked for when it is needed. The fills fill it; the list box that shows it
/// and what assistive technology reads of it watch its signals. It keeps the rules that the fills rely on
/// and raises the list's errors, naming the list by its object name.
class TListRows : public QObject
{
    Q_OBJECT

public:
    /// Answers the text of row `index` in the virtual style, at once.
    using TRowText = std::function<QString(int index)>;

    using QObject::QObject;

    TListBoxStyle Style() const { return FStyle; }
    /// Changing the style drops the rows; setting the style the rows already have changes nothing.
    /// Returns whether the style changed.
    bool SetStyle(TListBoxStyle style);
    /// Shows rows 0 to count - 1 in the virtual style. Throws EListError unless the style is virtual and
    /// `count` is not negative.
    void SetCount(int count);
    /// Where the virtual style's rows come from; without one they read as empty.
    void SetRowText(TRowText rowText) { FRowText = std::move(rowText); }

    /// The rows, as the list's design names them: the list and its items are this one model.
    TListRows &Items() { return *this; }

    int Count() const { return FStyle == lbVirtual ? FVirtualCount : int(FLines.Count()); }
    /// The text of row `index`. Throws EListError when it is out of range.
    QString Strings(int index) const;
    /// Leaves no rows, in either style.
    void Clear();
    /// Stops the views redrawing until the matching EndUpdate.
    void BeginUpdate();
    /// Lets the views redraw again; the outermost call has them repaint at once.
    void EndUpdate();
    /// Replaces the standard style's rows with copies of `lines`. Throws EListError in the virtual style,
    /// and when memory runs out; the rows copied before that stay.
    void Assign(const TStringList &lines);

    /// The standard style's rows, for tests that make their memory run out.
    const TTextStore &LinesForTests() const { return FLines; }
    /// The memory held for the rows, in bytes.
    qsizetype RowBytes() const { return FLines.AllocatedBytes(); }

Q_SIGNALS:
    /// Every row may differ, and so may the count: the selection and the place in the rows are gone.
    void RowsReplaced();
    /// The outermost BeginUpdate: views stop redrawing.
    void UpdateBegun();
    /// The outermost EndUpdate: views redraw at once.
    void UpdateEnded();

private:
    TListBoxStyle FStyle = lbStandard;
    TTextStore FLines;
    int FVirtualCount = 0;
    int FUpdateCount = 0;
    TRowText FRowText;
};
