#pragma once

#include <QAccessibleWidget>
#include <QHash>

#include <memory>

class QTimer;
class TListBox;

/// What assistive technology sees of a TListBox: a list whose children are the rows it shows (those in
/// view and the current one, see TShownRows), with one column in the toolkit's table terms, through which
/// every row can be read by its number and the selected row can be asked for. A row's object is made only
/// when something asks for that row. It reacts to the list's accessibility events: when the rows are
/// replaced it drops the row objects made for them.
class TListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TListBoxAccessible(TListBox *list);
    ~TListBoxAccessible() override;
    TListBoxAccessible(const TListBoxAccessible &) = delete;
    TListBoxAccessible &operator=(const TListBoxAccessible &) = delete;

    /// How many row objects exist now; for tests.
    int RowObjectCount() const { return int(FRows.size()); }

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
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
    /// Gives back the row objects of the rows that are not shown, or of every row.
    void DropRows(bool keepShown) const;

    /// The registry of row objects: the ids under which the ones made so far are registered with the
    /// toolkit, by row. It exists because a row is no QObject: the toolkit knows a row's object only by
    /// the id it is registered under, and a screen reader names the row by the path made of that id, in
    /// the events it is sent and in every call it makes later. So the same row must answer with the same
    /// registered object for as long as a reader may use it, and since the toolkit keeps a registered
    /// object until it is deleted, each one must also be given back: when the rows are replaced, and a
    /// moment after it was made once its row is no longer shown, so that a client that reads every row
    /// of a million leaves nothing behind.
    mutable QHash<int, QAccessible::Id> FRows;
    /// Gives back the row objects that are not shown, a moment after the first of them was made.
    std::unique_ptr<QTimer> FSweep;
};
