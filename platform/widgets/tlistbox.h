// SPDX-License-Identifier: MIT
#pragma once

#include <core/tlistrows.h>
#include <widgets/tshownrows.h>

#include <QAbstractScrollArea>
#include <QAccessible>

#include <functional>

/// A list of single-line rows with one selection, drawn by the list itself; it paints only the rows in
/// view. The two styles differ only in where a row's text comes from: in the standard style the list
/// keeps its own copy of every row, in the virtual style it keeps a count and calls its data handler for a
/// row's text (SetOnData). Its rows are its model, a TListRows (Items()), which the fills fill: the list
/// watches it and repaints and scrolls as the rows change.
/// It raises the toolkit's accessibility events for its rows (selection, focus, rows replaced), naming a row
/// by its own object; what assistive technology reads is TListBoxAccessible's.
class TListBox : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
    /// Sets `Data` to the text of row `Index` of the list `Control`, in the virtual style.
    using TDataHandler = std::function<void(QWidget *Control, int Index, QString &Data)>;

    explicit TListBox(QWidget *parent = nullptr);

    /// The rows: the model that the list shows, with the style, the count and the items.
    TListRows &Items() { return FRows; }
    const TListRows &Items() const { return FRows; }

    /// The selected row, or -1 when none is.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    /// The row that has the focus frame while the list has the focus: the selected one, or the first when
    /// none is; -1 when there are no rows.
    int CurrentRow() const;
    /// The rows whose accessible objects are kept while they are so: those in view and the current one.
    TShownRows ShownRows() const;
    /// The row at the top of the view.
    int TopIndex() const;
    void SetTopIndex(int index);
    /// The height of every row, in pixels.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int pixels);
    /// The text of row `index` as it is shown, to the eye or to assistive technology: an error in getting
    /// it cannot stop a paint for a message box, so it is reported once the current event is over, and
    /// the row reads as empty.
    QString RowText(int index) const;
    /// Where row `index` lies, in the coordinates of the viewport that the rows are drawn on.
    QRect ItemRect(int index) const;
    /// What answers the text of a row in the virtual style, called at once whenever one is needed.
    void SetOnData(TDataHandler handler);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int Count() const { return FRows.Count(); }
    /// The outermost EndUpdate of the rows: redraws at once.
    void UpdateEnded();
    int RowAt(int y) const;
    int WholeRowsInView() const;
    void MakeVisible(int index);
    void RowsReplaced();
    /// Raises the accessibility event `type` for `row`.
    void Announce(QAccessible::Event type, int row);
    void UpdateScrollRange();

    TListRows FRows;
    int FItemIndex = -1;
    int FItemHeight = 12;
};
