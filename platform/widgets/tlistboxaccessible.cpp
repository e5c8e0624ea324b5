// SPDX-License-Identifier: MIT
#include <widgets/tlistboxaccessible.h>

#include <widgets/screenpixels.h>
#include <widgets/tlistbox.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

using namespace std::chrono_literals;

// Row objects that are not shown are given back once they have not been asked for during one of these
// periods, so 0.7 to 1.4 s after their last use; and at once when this many exist, so that a client
// reading row after row never makes many.
constexpr auto kSweepPeriod = 700ms;
// RowObject compares the count before it makes an object, so this many can exist, and the request
// for one more first drops those of rows not shown.
constexpr int kMaxRowObjects = 4096;

/// One row of a TListBox. Its text is asked of the list the moment it is read, as painting does, so in
/// the virtual style every read raises the list's data request.
class TListBoxRowAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // The object stands for a row number, not for a text: the number never changes, and the text
    // read through it is whatever the list holds there at that moment.
    TListBoxRowAccessible(TListBox *list, int row)
        : FList(list)
        , FRow(row)
    {
    }

    int Row() const { return FRow; }
    const QObject *Owner() const { return FList.data(); }

    // Only the upper bound is tested, because RowObject makes no object for a negative row.
    bool isValid() const override
    {
        const TListBox *list = List();
        return list && FRow < list->Items().Count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const TListBox *list = List();
        return list ? list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(List()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    /// The name is the row's text. The description tells where the row lies among all of them, which a
    /// screen reader otherwise tells only from the children that it counts (none).
    QString text(QAccessible::Text type) const override
    {
        // This check comes before List() is dereferenced below, since a client may still hold the
        // object after the list has gone or become shorter.
        if (!isValid())
            return {};
        if (type == QAccessible::Name)
            return List()->RowText(FRow);
        if (type == QAccessible::Description) {
            const QLocale locale;
            // Rows count from 0 in the code and from 1 here: row 0 of 25 reads as "row 1 of 25".
            return QCoreApplication::translate("TListBox", "row %1 of %2")
                .arg(locale.toString(FRow + 1), locale.toString(List()->Items().Count()));
        }
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QWidget *viewport = List()->viewport();
        const QRect inViewport = List()->ItemRect(FRow);
        return ToScreenPixels(viewport, QRect(viewport->mapToGlobal(inViewport.topLeft()), inViewport.size()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const TListBox *list = List();
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // CurrentRow() is row 0 when nothing is selected, so a row can be focused without being
        // selected.
        state.focused = list->hasFocus() && FRow == list->CurrentRow();
        // The current row stays a child when it is scrolled away, and cellAt reaches any row, so a
        // valid row may well lie outside the viewport.
        if (!list->viewport()->rect().intersects(list->ItemRect(FRow))) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast picks the right base subobject; a void pointer made straight from this would
        // have the wrong address for the caller.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        const TListBox *list = List();
        return list && list->ItemIndex() == FRow;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    /// The list, or null once it is gone or being destroyed (then it is no longer a TListBox).
    TListBox *List() const { return qobject_cast<TListBox *>(FList.data()); }

    QPointer<QObject> FList;
    int FRow;
};

} // namespace

TListBoxAccessible::TListBoxAccessible(TListBox *list)
    : QAccessibleWidget(list, QAccessible::List)
    , FSweep(std::make_unique<QTimer>())
{
    FSweep->setInterval(kSweepPeriod);
    // The lambda captures this without a context object. That holds because the timer belongs to
    // this object, so the connection ends with it.
    QObject::connect(FSweep.get(), &QTimer::timeout, [this] { DropRows(TDrop::Unused); });
}

TListBoxAccessible::~TListBoxAccessible()
{
    // Dropping all rows needs no list, so it also works when the list is already being destroyed;
    // the timer that DropRows stops is still alive here.
    DropRows(TDrop::All);
}

TListBox *TListBoxAccessible::List() const
{
    return qobject_cast<TListBox *>(object());
}

void TListBoxAccessible::DropRows(TDrop which) const
{
    const TListBox *list = List();
    // With TDrop::All, or with the list gone, this is empty and no row counts as shown.
    const TShownRows shown = which != TDrop::All && list ? list->ShownRows() : TShownRows();
    QList<QAccessible::Id> dropped;
    bool waiting = false; // kept only because it was used lately: the next sweep looks at it again
    for (auto row = FRows.begin(); row != FRows.end();) {
        // Suppose rows 10 to 14 are in view, 12 is current, 3 was current before and 40 was just
        // read through cellAt. An Unused sweep keeps 12 and 3 outright and 40 for its recent use,
        // so the timer runs on; if 40 is not asked for again, the next sweep drops it.
        const bool kept = which != TDrop::All && (shown.Child(row.key()) >= 0 || row.key() == FPreviousCurrent);
        const bool used = which == TDrop::Unused && FUsed.contains(row.key());
        if (kept || used) {
            waiting = waiting || !kept;
            ++row;
        } else {
            dropped.append(row.value());
            row = FRows.erase(row);
        }
    }
    FUsed = {};
    if (which == TDrop::All)
        FCurrent = FPreviousCurrent = -1;
    if (FRows.isEmpty())
        FRows = {}; // gives back the table's memory too
    if (!waiting)
        FSweep->stop(); // until a row is asked for again
    // The ids have left FRows before the objects are deleted, so no lookup can find a dead one.
    for (const QAccessible::Id id : dropped)
        QAccessible::deleteAccessibleInterface(id);
}

// The toolkit's registry owns the returned object and DropRows may delete it later, so callers
// pass the pointer on and do not store it.
QAccessibleInterface *TListBoxAccessible::RowObject(int row) const
{
    const TListBox *list = List();
    if (!list || row < 0 || row >= list->Items().Count())
        return nullptr;
    // The change of current row is noticed only when the new one is asked for: after 3, a request
    // for 7 makes 3 the previous one. This precedes the drop below, which must already spare row
    // 3.
    if (row == list->CurrentRow() && row != FCurrent) {
        FPreviousCurrent = FCurrent;
        FCurrent = row;
    }
    QAccessibleInterface *object = nullptr;
    if (const auto found = FRows.constFind(row); found != FRows.cend()) {
        object = QAccessible::accessibleInterface(found.value());
    } else {
        // Room is made before the new object is registered; afterwards, the drop could delete the
        // very object about to be returned.
        if (FRows.size() >= kMaxRowObjects)
            DropRows(TDrop::NotShown);
        object = new TListBoxRowAccessible(const_cast<TListBox *>(list), row);
        FRows.insert(row, QAccessible::registerAccessibleInterface(object));
    }
    // This follows any drop, because DropRows empties FUsed and may stop the timer.
    FUsed.insert(row);
    if (!FSweep->isActive())
        FSweep->start();
    return object;
}

void *TListBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TListBoxAccessible::childCount() const
{
    // A screen reader counts a list's children to tell how many rows it has, one round trip each: all of
    // them would take minutes at a million, and any fewer would be a false count. So the rows are no
    // children; they are reached by their number (the table), at a point, and as the focus.
    return 0;
}

QAccessibleInterface *TListBoxAccessible::child(int) const
{
    return nullptr;
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // A row's place among all the rows: a screen reader takes an object without one for a dead one.
    const auto *row = dynamic_cast<const TListBoxRowAccessible *>(child);
    if (!row || row->Owner() != List() || !row->isValid())
        return -1;
    return row->Row();
}

QRect TListBoxAccessible::rect() const
{
    return ToScreenPixels(widget(), QAccessibleWidget::rect());
}

QAccessibleInterface *TListBoxAccessible::childAt(int x, int y) const
{
    const TListBox *list = List();
    if (!list)
        return nullptr;
    const QPoint at = list->viewport()->mapFromGlobal(FromScreenPixels(list, QPoint(x, y)));
    if (!list->viewport()->rect().contains(at))
        return nullptr;
    return RowObject(list->TopIndex() + at.y() / list->ItemHeight());
}

QAccessibleInterface *TListBoxAccessible::focusChild() const
{
    const TListBox *list = List();
    return list && list->hasFocus() ? RowObject(list->CurrentRow()) : nullptr;
}

QAccessibleInterface *TListBoxAccessible::cellAt(int row, int column) const
{
    return column == 0 ? RowObject(row) : nullptr;
}

int TListBoxAccessible::rowCount() const
{
    const TListBox *list = List();
    return list ? list->Items().Count() : 0;
}

int TListBoxAccessible::selectedCellCount() const
{
    const TListBox *list = List();
    // The list has a single selection, so a result of 1 also tells the callers below that List()
    // is not null.
    return list && list->ItemIndex() >= 0 ? 1 : 0;
}

QList<QAccessibleInterface *> TListBoxAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (selectedCellCount() > 0)
        cells.append(RowObject(List()->ItemIndex()));
    return cells;
}

QList<int> TListBoxAccessible::selectedRows() const
{
    QList<int> rows;
    if (selectedCellCount() > 0)
        rows.append(List()->ItemIndex());
    return rows;
}

bool TListBoxAccessible::isRowSelected(int row) const
{
    const TListBox *list = List();
    // Without the test for a negative row, -1 would count as selected whenever nothing is.
    return list && row >= 0 && list->ItemIndex() == row;
}

bool TListBoxAccessible::selectRow(int row)
{
    TListBox *list = List();
    // SetItemIndex clamps its argument, so without this check row 50 of a 10-row list would select
    // row 9 and report success.
    if (!list || row < 0 || row >= list->Items().Count())
        return false;
    list->SetItemIndex(row);
    return true;
}

bool TListBoxAccessible::unselectRow(int row)
{
    TListBox *list = List();
    // isRowSelected is false when the list is gone, so the pointer is not null below.
    if (!isRowSelected(row))
        return false;
    list->SetItemIndex(-1);
    return true;
}

void TListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent *)
{
    // Every model change is treated as a full reset, since the old row numbers may now stand for
    // other rows.
    DropRows(TDrop::All);
}
