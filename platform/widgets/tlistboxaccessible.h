// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QSet>

#include <memory>

class QTimer;
class TListBox;

/// What assistive technology sees of a TListBox: a list of one column in the toolkit's table terms,
/// through which every row can be read by its number and the selected row can be asked for; the row at
/// a point and the focused row can be asked for too. The rows are no children of the list: a screen
/// reader counts the children to tell how many rows there are, and reads each of them to count it. A
/// row's object is made only when something asks for that row, and tells its place among all the rows.
/// It reacts to the list's accessibility events: when the rows are replaced it drops the row objects
/// made for them.
class TListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TListBoxAccessible(TListBox *list);
    ~TListBoxAccessible() override;
    TListBoxAccessible(const TListBoxAccessible &) = delete;
    TListBoxAccessible &operator=(const TListBoxAccessible &) = delete;

    /// How many row objects exist now, for tests that look for row objects left over.
    int RowObjectCountForTests() const { return int(FRows.size()); }

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    /// In the screen's pixels, as the row's (see ToScreenPixels).
    QRect rect() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    TListBox *List() const;
    /// The object of row `row`, made and registered if there is none yet; null when there is no such row.
    QAccessibleInterface *RowObject(int row) const;
    enum class TDrop {
        All, ///< every row object
        NotShown, ///< those of rows not shown, but the row that was current before the current one
        Unused, ///< of those, the ones not asked for since the last sweep
    };
    /// Gives back row objects.
    void DropRows(TDrop which) const;

    /// The registry of row objects: the ids under which the ones made so far are registered with the
    /// toolkit, by row. It exists because a row is no QObject: the toolkit knows a row's object only by
    /// the id it is registered under, and a screen reader names the row by the path made of that id, in
    /// the events it is sent and in every call it makes later. So the same row must answer with the same
    /// registered object for as long as a reader may use it, and since the toolkit keeps a registered
    /// object until it is deleted, each one must also be given back: when the rows are replaced, and a
    /// moment after its last use once its row is no longer shown, so that a client that reads every row
    /// of a million leaves nothing behind. The row that was current before the current one is kept too:
    /// a screen reader still reads it while it announces the new one, and fails to speak if it is gone.
    mutable QHash<int, QAccessible::Id> FRows;
    /// The rows asked for since the last sweep.
    mutable QSet<int> FUsed;
    /// The current row when it was last asked for, and the one before it.
    mutable int FCurrent = -1;
    mutable int FPreviousCurrent = -1;
    /// Gives back the row objects not shown and not used, every period while there are any.
    std::unique_ptr<QTimer> FSweep;
};
