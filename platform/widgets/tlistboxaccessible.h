#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TListBox;

/// What assistive technology sees of a TListBox: a list whose children are its rows, with one column
/// in the toolkit's table terms so that the selected row can be asked for. A row's object is made only
/// when something asks for that row, and the list keeps the ones made until its rows are replaced.
class TListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TListBoxAccessible(TListBox *list);
    ~TListBoxAccessible() override;
    TListBoxAccessible(const TListBoxAccessible &) = delete;
    TListBoxAccessible &operator=(const TListBoxAccessible &) = delete;

    /// Makes the toolkit use this class for every TListBox. Called once, when the application starts.
    static void Install();

    /// Tells assistive technology that `list` selected row `index` (-1: none), having had `previous`.
    static void SelectionChanged(TListBox &list, int index, int previous);
    /// Tells assistive technology which row has the focus once `list` has taken the focus.
    static void FocusIn(TListBox &list);
    /// Drops the row objects of `list` and tells assistive technology that its rows were replaced.
    static void RowsReplaced(TListBox &list);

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
    int rowCount() const override { return childCount(); }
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
    void DropRows();

    /// The ids under which the row objects made so far are registered with the toolkit, by row.
    mutable QHash<int, QAccessible::Id> FRows;
};
