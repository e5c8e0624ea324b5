// SPDX-License-Identifier: MIT
#include <widgets/tlistbox.h>

#include <widgets/errorreport.h>
#include <widgets/focusmark.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The current row's focus mark: a band along its edges, on a row whose colour the list chooses itself. The
// text's smoothed edges may reach into the band at the top and bottom, where the band then changes little;
// the sides, which the text never reaches, are a pixel wider to make up for it.
constexpr TFocusMarkShape kRowFocusMark{2, 3, false};

struct TSelectionColours
{
    QBrush fill;
    QColor text;
};

// The selected row's colours. Without the focus it takes the palette's inactive highlight, as the desktop's
// other lists do, so that the strongest mark in the window follows the focus. The focus mark, drawn against
// the highlight, must stand out from it too; where it does not, or where it is the same as the highlight,
// the highlight mixed halfway with the colour that the mark is not: paler under a black mark, deeper under
// a white one.
TSelectionColours SelectionColours(const QPalette &colours, bool focused)
{
    const QColor active = colours.highlight().color();
    if (focused)
        return {colours.highlight(), colours.highlightedText().color()};
    const QColor mark = FocusMarkColour(active);
    const QBrush &inactive = colours.brush(QPalette::Inactive, QPalette::Highlight);
    if (inactive.color() != active && ContrastRatio(inactive.color(), mark) >= 3.0)
        return {inactive, colours.color(QPalette::Inactive, QPalette::HighlightedText)};
    const QColor away = FocusMarkColour(mark);
    const QColor fill((active.red() + away.red()) / 2, (active.green() + away.green()) / 2,
                      (active.blue() + away.blue()) / 2);
    const QColor text = colours.text().color();
    return {fill, ContrastRatio(text, fill) >= 4.5 ? text : FocusMarkColour(fill)};
}

} // namespace

TListBox::TListBox(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    // The rows' errors name the list as the form names it.
    connect(this, &QObject::objectNameChanged, &FRows, [this](const QString &name) { FRows.setObjectName(name); });
    connect(&FRows, &TListRows::RowsReplaced, this, &TListBox::RowsReplaced);
    connect(&FRows, &TListRows::UpdateBegun, this, [this] { setUpdatesEnabled(false); });
    connect(&FRows, &TListRows::UpdateEnded, this, &TListBox::UpdateEnded);
}

void TListBox::SetOnData(TDataHandler handler)
{
    if (!handler) {
        FRows.SetRowText({});
        return;
    }
    FRows.SetRowText([this, handler = std::move(handler)](int index) {
        QString text;
        handler(this, index, text);
        return text;
    });
}

void TListBox::UpdateEnded()
{
    setUpdatesEnabled(true);
    // New rows may bring the scroll bar in, which narrows the rows. The scroll area does that from its
    // event queue; done first, it leaves the one repaint the last one.
    QCoreApplication::sendPostedEvents(this);
    repaint();
}

void TListBox::SetItemIndex(int index)
{
    index = std::clamp(index, -1, Count() - 1);
    if (index == FItemIndex)
        return;
    const int previous = FItemIndex;
    FItemIndex = index;
    viewport()->update(ItemRect(previous));
    viewport()->update(ItemRect(index));
    if (index < 0) {
        Announce(QAccessible::SelectionRemove, previous);
        return;
    }
    Announce(QAccessible::Selection, index);
    if (hasFocus())
        Announce(QAccessible::Focus, index);
}

int TListBox::CurrentRow() const
{
    if (Count() == 0)
        return -1;
    return FItemIndex >= 0 ? FItemIndex : 0;
}

TShownRows TListBox::ShownRows() const
{
    if (Count() == 0)
        return {};
    const int top = TopIndex();
    const int lastInView = top + std::max(0, viewport()->height() - 1) / FItemHeight;
    return TShownRows(top, std::min(Count() - 1, lastInView), CurrentRow());
}

void TListBox::Announce(QAccessible::Event type, int row)
{
    if (!QAccessible::isActive() || row < 0)
        return;
    // A row is no child of the list (see TListBoxAccessible), so the event names the row's own object.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface *object = table ? table->cellAt(row, 0) : nullptr;
    if (!object)
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

int TListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

void TListBox::SetTopIndex(int index)
{
    verticalScrollBar()->setValue(index);
}

void TListBox::SetItemHeight(int pixels)
{
    FItemHeight = std::max(1, pixels);
    UpdateScrollRange();
    viewport()->update();
}

QRect TListBox::ItemRect(int index) const
{
    if (index < 0)
        return {};
    return QRect(0, (index - TopIndex()) * FItemHeight, viewport()->width(), FItemHeight);
}

int TListBox::RowAt(int y) const
{
    const int row = TopIndex() + y / FItemHeight;
    return y >= 0 && row < Count() ? row : -1;
}

int TListBox::WholeRowsInView() const
{
    return std::max(1, viewport()->height() / FItemHeight);
}

void TListBox::MakeVisible(int index)
{
    if (index < TopIndex())
        SetTopIndex(index);
    else if (index >= TopIndex() + WholeRowsInView())
        SetTopIndex(index - WholeRowsInView() + 1);
}

void TListBox::RowsReplaced()
{
    FItemIndex = -1;
    UpdateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // The accessible object drops the row objects made for the old rows when it sees this event (with
    // accessibility off nothing reads them, and its sweep gives them back). Screen readers then read the
    // row count afresh: the list manages its rows (it has the table interface) and they are transient,
    // so they keep no copy of them.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void TListBox::UpdateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(WholeRowsInView());
    bar->setRange(0, std::max(0, Count() - WholeRowsInView()));
}

QString TListBox::RowText(int index) const
{
    try {
        return FRows.Strings(index);
    } catch (...) {
        HandleExceptionLater(std::current_exception());
        return {};
    }
}

void TListBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int first = TopIndex() + std::max(0, dirty.top()) / FItemHeight;
    const int last = std::min(Count() - 1, TopIndex() + dirty.bottom() / FItemHeight);
    const int focused = CurrentRow();
    const QPalette &colours = palette();
    const TSelectionColours selection = SelectionColours(colours, hasFocus());
    for (int index = first; index <= last; ++index) {
        const QRect rect = ItemRect(index);
        const bool selected = index == FItemIndex;
        painter.fillRect(rect, selected ? selection.fill : colours.base());
        painter.setPen(selected ? selection.text : colours.text().color());
        painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         RowText(index));
        if (index == focused && hasFocus())
            DrawFocusMark(painter, rect, selected ? selection.fill.color() : colours.base().color(), kRowFocusMark);
    }
    // An empty list that has the focus shows it where its first row would be.
    if (Count() == 0 && hasFocus())
        DrawFocusMark(painter, ItemRect(0), colours.base().color(), kRowFocusMark);
}

void TListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    const int count = Count();
    const int page = std::max(1, WholeRowsInView() - 1);
    // From the row that has the focus frame, which a screen reader has announced, even when none is
    // selected: the first Down goes to the row after it.
    const int current = CurrentRow();
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Up: target = current - 1; break;
    case Qt::Key_Down: target = current + 1; break;
    case Qt::Key_PageUp: target = current - page; break;
    case Qt::Key_PageDown: target = current + page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (count > 0) {
        target = std::clamp(target, 0, count - 1);
        SetItemIndex(target);
        MakeVisible(target);
    }
    event->accept();
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int row = RowAt(event->position().toPoint().y());
    if (row >= 0)
        SetItemIndex(row);
    event->accept(); // the list's own click, not one for the widgets around it
}

void TListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void TListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const int y = std::clamp(event->position().toPoint().y(), 0, viewport()->height() - 1);
    const int row = RowAt(y);
    if (row >= 0) {
        SetItemIndex(row);
        MakeVisible(row);
    }
    event->accept();
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // The toolkit announces the list itself as focused after this; the current row follows it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                Announce(QAccessible::Focus, CurrentRow());
        },
        Qt::QueuedConnection);
}

void TListBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
