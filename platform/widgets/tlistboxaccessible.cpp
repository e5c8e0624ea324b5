#include <widgets/tlistboxaccessible.h>

#include <widgets/tlistbox.h>

#include <QPointer>
#include <QWindow>

#include <utility>

namespace {

/// The row that has the focus when the list has it: the selected one, or the first when none is, as the
/// list draws it; -1 when there are no rows.
int FocusedRow(const TListBox &list)
{
    if (list.Items().Count() == 0)
        return -1;
    return list.ItemIndex() >= 0 ? list.ItemIndex() : 0;
}

/// One row of a TListBox. Its text is asked of the list the moment it is read, as painting does, so in
/// the virtual style every read raises the list's data request.
class TListBoxRowAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TListBoxRowAccessible(TListBox *list, int row)
        : FList(list)
        , FRow(row)
    {
    }

    int Row() const { return FRow; }
    const QObject *Owner() const { return FList.data(); }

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

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Name && isValid() ? List()->RowText(FRow) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QWidget *viewport = List()->viewport();
        const QRect inViewport = List()->ItemRect(FRow);
        return QRect(viewport->mapToGlobal(inViewport.topLeft()), inViewport.size());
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
        state.focused = list->hasFocus() && FRow == FocusedRow(*list);
        if (!list->viewport()->rect().intersects(list->ItemRect(FRow))) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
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

QAccessibleInterface *CreateAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TListBox"))
        if (auto *list = qobject_cast<TListBox *>(object))
            return new TListBoxAccessible(list);
    return nullptr;
}

/// The accessible object of each list that has one, so that replacing its rows can drop its row
/// objects without making an accessible object for a list that nothing has asked about.
QHash<const TListBox *, TListBoxAccessible *> &Existing()
{
    static QHash<const TListBox *, TListBoxAccessible *> existing;
    return existing;
}

void Announce(TListBox &list, QAccessible::Event type, int row)
{
    QAccessibleEvent event(&list, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TListBoxAccessible::TListBoxAccessible(TListBox *list)
    : QAccessibleWidget(list, QAccessible::List)
{
    Existing().insert(list, this);
}

TListBoxAccessible::~TListBoxAccessible()
{
    DropRows();
    Existing().removeIf([this](const auto &entry) { return entry.value() == this; });
}

void TListBoxAccessible::Install()
{
    QAccessible::installFactory(CreateAccessible);
}

TListBox *TListBoxAccessible::List() const
{
    return qobject_cast<TListBox *>(object());
}

void TListBoxAccessible::DropRows()
{
    const QHash<int, QAccessible::Id> rows = std::exchange(FRows, {});
    for (const QAccessible::Id id : rows)
        QAccessible::deleteAccessibleInterface(id);
}

void *TListBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TListBoxAccessible::childCount() const
{
    const TListBox *list = List();
    return list ? list->Items().Count() : 0;
}

QAccessibleInterface *TListBoxAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = FRows.constFind(index); found != FRows.cend())
        return QAccessible::accessibleInterface(found.value());
    auto *row = new TListBoxRowAccessible(List(), index);
    FRows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const TListBoxRowAccessible *>(child);
    return row && row->Owner() == List() && row->isValid() ? row->Row() : -1;
}

QAccessibleInterface *TListBoxAccessible::childAt(int x, int y) const
{
    const TListBox *list = List();
    if (!list)
        return nullptr;
    const QPoint at = list->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list->viewport()->rect().contains(at))
        return nullptr;
    return child(list->TopIndex() + at.y() / list->ItemHeight());
}

QAccessibleInterface *TListBoxAccessible::focusChild() const
{
    const TListBox *list = List();
    return list && list->hasFocus() ? child(FocusedRow(*list)) : nullptr;
}

QAccessibleInterface *TListBoxAccessible::cellAt(int row, int column) const
{
    return column == 0 ? child(row) : nullptr;
}

int TListBoxAccessible::selectedCellCount() const
{
    const TListBox *list = List();
    return list && list->ItemIndex() >= 0 ? 1 : 0;
}

QList<QAccessibleInterface *> TListBoxAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (selectedCellCount() > 0)
        cells.append(child(List()->ItemIndex()));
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
    return list && row >= 0 && list->ItemIndex() == row;
}

bool TListBoxAccessible::selectRow(int row)
{
    TListBox *list = List();
    if (!list || row < 0 || row >= list->Items().Count())
        return false;
    list->SetItemIndex(row);
    return true;
}

bool TListBoxAccessible::unselectRow(int row)
{
    TListBox *list = List();
    if (!isRowSelected(row))
        return false;
    list->SetItemIndex(-1);
    return true;
}

void TListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent *)
{
    DropRows();
}

void TListBoxAccessible::SelectionChanged(TListBox &list, int index, int previous)
{
    if (!QAccessible::isActive())
        return;
    if (index < 0) {
        if (previous >= 0 && previous < list.Items().Count())
            Announce(list, QAccessible::SelectionRemove, previous);
        return;
    }
    Announce(list, QAccessible::Selection, index);
    if (list.hasFocus())
        Announce(list, QAccessible::Focus, index);
}

void TListBoxAccessible::FocusIn(TListBox &list)
{
    // The toolkit announces the list itself as focused after this; the row follows it.
    QMetaObject::invokeMethod(
        &list,
        [&list] {
            if (QAccessible::isActive() && list.hasFocus() && FocusedRow(list) >= 0)
                Announce(list, QAccessible::Focus, FocusedRow(list));
        },
        Qt::QueuedConnection);
}

void TListBoxAccessible::RowsReplaced(TListBox &list)
{
    if (TListBoxAccessible *accessible = Existing().value(&list))
        accessible->DropRows();
    if (!QAccessible::isActive())
        return;
    // Screen readers read the row count afresh: the list tells them that it manages its rows (it has
    // the table interface) and that they are transient, so they keep no copy of it.
    QAccessibleTableModelChangeEvent event(&list, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}
