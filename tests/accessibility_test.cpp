// SPDX-License-Identifier: MIT
// What assistive technology reads of the window through the toolkit's accessibility interfaces: the
// list and its rows in both styles, the selection, the buttons and the number entry, the controls' names,
// and each fill's outcome told as the label's notification.

#include "expectedlines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <app/unit1.h>
#include <core/errors.h>
#include <widgets/announcement.h>
#include <widgets/tapplication.h>
#include <widgets/tlistboxaccessible.h>
#include <widgets/tshownrows.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace {

struct TRecordedEvent
{
    QAccessible::Event Type;
    QObject *Object;
    int Row; ///< the row of the list that the event names, -1 for the object itself
    QString Told; ///< the text of the notification that the event shows, if it names one
};

/// Records the accessibility events sent while it exists, in order. Meanwhile accessibility is on, as
/// when a screen reader runs: the platform's bridge is what switches it on outside tests.
class TEventRecorder
{
public:
    TEventRecorder()
    {
        Events().clear();
        QAccessible::installUpdateHandler(&Record);
        Platform()->setActive(true);
    }
    ~TEventRecorder()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }

    static std::vector<TRecordedEvent> &Events()
    {
        static std::vector<TRecordedEvent> events;
        return events;
    }

    bool Has(QAccessible::Event type, QObject *object, int row) const
    {
        for (const TRecordedEvent &event : Events())
            if (event.Type == type && event.Object == object && event.Row == row)
                return true;
        return false;
    }

    /// The texts of the notifications that showed, in order, as a screen reader is told them.
    QStringList Told() const
    {
        QStringList told;
        for (const TRecordedEvent &event : Events())
            if (event.Type == QAccessible::ObjectShow && !event.Told.isNull())
                told.append(event.Told);
        return told;
    }

private:
    static QPlatformAccessibility *Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }
    /// Notes which row the event names as the platform's bridge would resolve it: from its child index, or
    /// the row's own object, whose event is noted under the list.
    static void Record(QAccessibleEvent *event)
    {
        int row = -1;
        QString told;
        QObject *object = event->object();
        if (event->child() >= 0 || !object) {
            QAccessibleInterface *named = event->accessibleInterface();
            EXPECT_NE(named, nullptr) << "an event names child " << event->child() << ", which does not exist";
            row = named && named->tableCellInterface() ? named->tableCellInterface()->rowIndex() : -2;
            if (!object && named && named->parent())
                object = named->parent()->object();
            if (named && named->role() == QAccessible::Notification) {
                told = named->text(QAccessible::Name);
                EXPECT_EQ(named->parent(), QAccessible::queryAccessibleInterface(event->object()));
            }
        }
        Events().push_back({event->type(), object, row, told});
    }
};

QAccessibleInterface *Accessible(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(accessible, nullptr);
    return accessible;
}

/// Row `row` of a list, read by its number as a screen reader's table interface reads it.
QAccessibleInterface *RowOf(QAccessibleInterface *list, int row)
{
    return list->tableInterface()->cellAt(row, 0);
}

/// How many rows a list shows in whole or in part when it is scrolled to a whole row.
int RowsInView(const TListBox &list)
{
    return (list.viewport()->height() + list.ItemHeight() - 1) / list.ItemHeight();
}

/// The shown main window with a small N, so that a fill takes little time.
class WindowAccessibility : public testing::Test
{
protected:
    static constexpr int N = 10000;

    void SetUp() override
    {
        ASSERT_TRUE(ShowActive(*Form));
        Form->SpinEdit1->SetValue(N);
    }

    QAccessibleInterface *List() { return Accessible(Form->ListBox1); }

    TEventRecorder Recorder;
    std::unique_ptr<TForm1> Form = std::make_unique<TForm1>();
};

struct TFillCase
{
    const char *name;
    TButton *TForm1::*button;
    TListBoxStyle style;

    friend void PrintTo(const TFillCase &fill, std::ostream *out) { *out << fill.name; }
};

class ListAfterFill : public WindowAccessibility, public testing::WithParamInterface<TFillCase>
{
};

TEST_P(ListAfterFill, ExposesEveryRowWithTheTextThatTheListShows)
{
    std::vector<int> requested;
    Form->ListBox1->SetOnData([&requested, form = Form.get()](QWidget *control, int index, QString &data) {
        form->ListBox1Data(control, index, data);
        requested.push_back(index);
    });
    (Form.get()->*GetParam().button)->click();
    ASSERT_EQ(Form->ListBox1->Items().Style(), GetParam().style);

    QAccessibleInterface *list = List();
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), N + 1);
    EXPECT_EQ(list->tableInterface()->columnCount(), 1);
    EXPECT_EQ(RowOf(list, N + 1), nullptr);
    EXPECT_EQ(RowOf(list, -1), nullptr);
    // A screen reader counts a list's children for its number of rows, reading each: so there are none,
    // rather than the rows in view, which it would count as all of them.
    EXPECT_EQ(list->childCount(), 0);
    EXPECT_EQ(list->child(0), nullptr);

    requested.clear();
    QAccessibleInterface *first = RowOf(list, 0);
    QAccessibleInterface *last = RowOf(list, N);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->parent(), list);
    // Each row's place among all of them, which a screen reader asks for as its index in its parent.
    EXPECT_EQ(list->indexOfChild(first), 0);
    EXPECT_EQ(list->indexOfChild(last), N);
    EXPECT_EQ(last->tableCellInterface()->rowIndex(), N);
    EXPECT_EQ(RowOf(list, N), last);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("    000000"));
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("    010000"));
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("    010000"));
    // The virtual list keeps no text: each read is a data request, as painting makes.
    const std::vector<int> expected = GetParam().style == lbVirtual ? std::vector<int>{0, N, N} : std::vector<int>{};
    EXPECT_EQ(requested, expected);
    // Where a row lies among all of them, in words.
    EXPECT_EQ(last->text(QAccessible::Description),
              QStringLiteral("row %1 of %2").arg(QLocale().toString(N + 1), QLocale().toString(N + 1)));
    EXPECT_EQ(first->text(QAccessible::Description), QStringLiteral("row 1 of %1").arg(QLocale().toString(N + 1)));
}

INSTANTIATE_TEST_SUITE_P(Fills, ListAfterFill,
                         testing::Values(TFillCase{"Standard", &TForm1::Button1, lbStandard},
                                         TFillCase{"Virtual", &TForm1::Button2, lbVirtual}),
                         [](const testing::TestParamInfo<TFillCase> &info) { return info.param.name; });

TEST(ListRows, AreMadeOnlyWhenAskedForAndDroppedWithTheRowsOrTheList)
{
    TEventRecorder recorder; // a screen reader is running
    auto list = std::make_unique<TListBox>();
    list->Items().SetStyle(lbVirtual);
    list->SetOnData([](QWidget *, int index, QString &data) { data = QString::number(index); });
    list->Items().SetCount(1000000);
    auto *accessible = dynamic_cast<TListBoxAccessible *>(Accessible(list.get()));
    ASSERT_NE(accessible, nullptr);

    EXPECT_EQ(accessible->rowCount(), 1000000);
    EXPECT_EQ(accessible->RowObjectCountForTests(), 0);

    QAccessibleInterface *row = RowOf(accessible, 999999);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("999999"));
    EXPECT_EQ(RowOf(accessible, 999999), row);
    EXPECT_EQ(accessible->RowObjectCountForTests(), 1);
    const QAccessible::Id oldRow = QAccessible::uniqueId(row);
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), row);

    list->Items().SetCount(10);
    EXPECT_EQ(accessible->RowObjectCountForTests(), 0);
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), nullptr);
    EXPECT_EQ(accessible->rowCount(), 10);
    EXPECT_EQ(RowOf(accessible, 10), nullptr);

    const QAccessible::Id kept = QAccessible::uniqueId(RowOf(accessible, 3));
    list.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(kept), nullptr);
}

TEST(ListRows, ReadAsEmptyWhenTheDataRequestFailsAndTheErrorIsShownAfterwards)
{
    TListBox list;
    list.Items().SetStyle(lbVirtual);
    list.SetOnData([](QWidget *, int, QString &) { throw EListError(QStringLiteral("no such line")); });
    list.Items().SetCount(3);
    QStringList shown;
    const ShownMessages catching(shown);

    EXPECT_EQ(RowOf(Accessible(&list), 2)->text(QAccessible::Name), QString());
    EXPECT_TRUE(shown.isEmpty()); // not while a screen reader waits for the answer
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("no such line")});
}

TEST_F(WindowAccessibility, ExposesTheSelectedRowAndAnnouncesItsChange)
{
    Form->Button2->click();
    TListBox *box = Form->ListBox1;
    box->setFocus();
    QAccessibleInterface *list = List();
    QAccessibleTableInterface *table = list->tableInterface();
    EXPECT_EQ(table->selectedRowCount(), 0);
    EXPECT_TRUE(table->selectedCells().isEmpty());

    TEventRecorder::Events().clear();
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_TRUE(Recorder.Has(QAccessible::Selection, box, N));
    EXPECT_TRUE(Recorder.Has(QAccessible::Focus, box, N));
    EXPECT_EQ(table->selectedRows(), QList<int>{N});
    ASSERT_EQ(table->selectedCells().size(), 1);
    EXPECT_EQ(table->selectedCells().front(), RowOf(list, N));
    EXPECT_TRUE(RowOf(list, N)->state().selected);
    EXPECT_TRUE(RowOf(list, N)->state().focused);
    EXPECT_TRUE(RowOf(list, N)->tableCellInterface()->isSelected());
    EXPECT_FALSE(RowOf(list, N - 1)->state().selected);
    EXPECT_EQ(list->focusChild(), RowOf(list, N));

    // A selection made through the interface is the list's own; its event names the row out of view.
    EXPECT_TRUE(table->selectRow(7));
    EXPECT_EQ(box->ItemIndex(), 7);
    EXPECT_TRUE(Recorder.Has(QAccessible::Selection, box, 7));
    EXPECT_EQ(list->indexOfChild(RowOf(list, 7)), 7);
    EXPECT_EQ(list->focusChild(), RowOf(list, 7));
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_TRUE(table->selectRow(7));
    EXPECT_TRUE(table->unselectRow(7));
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_TRUE(Recorder.Has(QAccessible::SelectionRemove, box, 7));
    EXPECT_TRUE(table->selectedRows().isEmpty());
}

TEST_F(WindowAccessibility, AnnouncesTheReplacedRowsAndDropsTheOldOnes)
{
    Form->Button1->click();
    auto *list = dynamic_cast<TListBoxAccessible *>(List());
    ASSERT_NE(list, nullptr);
    const QAccessible::Id oldRow = QAccessible::uniqueId(RowOf(list, 5));

    TEventRecorder::Events().clear();
    Form->Button2->click();
    EXPECT_TRUE(Recorder.Has(QAccessible::TableModelChanged, Form->ListBox1, -1));
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), nullptr);
    EXPECT_EQ(list->rowCount(), N + 1);
    EXPECT_EQ(RowOf(list, 5)->text(QAccessible::Name), QStringLiteral("    000005"));
}

TEST_F(WindowAccessibility, KeepsTheRowThatWasCurrentForTheScreenReaderThatStillReadsIt)
{
    Form->Button2->click();
    TListBox *box = Form->ListBox1;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(Recorder.Has(QAccessible::Focus, box, 1));
    QAccessibleInterface *list = List();
    const QAccessible::Id previous = QAccessible::uniqueId(RowOf(list, 1));
    const QAccessible::Id unused = QAccessible::uniqueId(RowOf(list, 5000));

    // While a screen reader announces the row that End reaches, it still reads the one it left.
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(Recorder.Has(QAccessible::Focus, box, N));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QAccessible::accessibleInterface(unused) == nullptr; }, 2000));
    ASSERT_NE(QAccessible::accessibleInterface(previous), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(previous)->text(QAccessible::Name), ExpectedLine(1));
    EXPECT_EQ(list->indexOfChild(QAccessible::accessibleInterface(previous)), 1);
}

TEST_F(WindowAccessibility, AnnouncesTheFocusedRowWhenTheListTakesTheFocus)
{
    Form->Button2->click();
    Form->SpinEdit1->setFocus();
    TEventRecorder::Events().clear();
    QTest::keyClick(Form->SpinEdit1, Qt::Key_Tab);
    ASSERT_TRUE(Form->ListBox1->hasFocus());
    // With no row selected, the first has the focus, as the list draws it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Recorder.Has(QAccessible::Focus, Form->ListBox1, 0); }));
    EXPECT_EQ(List()->focusChild(), RowOf(List(), 0));
    EXPECT_TRUE(RowOf(List(), 0)->state().focused);

    // That row is the current one: the first Down goes on from it to the next, and tells so.
    TEventRecorder::Events().clear();
    QTest::keyClick(Form->ListBox1, Qt::Key_Down);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 1);
    EXPECT_TRUE(Recorder.Has(QAccessible::Focus, Form->ListBox1, 1));
    EXPECT_EQ(List()->focusChild(), RowOf(List(), 1));
}

// A screen reader still follows the entry until it hears where the focus went: whatever the entry
// tells of its text before then, it speaks, such as its selection going.
TEST_F(WindowAccessibility, LeavingTheEntryTellsNothingOfItsTextBeforeTheFocusHasGoneOn)
{
    Form->Button2->click();
    TSpinEdit *entry = Form->SpinEdit1;
    const auto *text = entry->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        entry->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(text->hasSelectedText()); // as Tab into it leaves it
        TEventRecorder::Events().clear();
        QTest::keyClick(entry, key);
        ASSERT_FALSE(entry->hasFocus());
        for (const TRecordedEvent &event : TEventRecorder::Events()) {
            if (event.Type == QAccessible::Focus && event.Object != entry && event.Object != text)
                break;
            EXPECT_TRUE(event.Object != entry && event.Object != text)
                << "the entry tells event " << std::hex << event.Type << " before the focus has gone on";
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(text->hasSelectedText()) << "the selection is left once the focus has gone on";
    }
}

struct TShownRowsCase
{
    const char *name;
    int first, last, current;
    std::vector<int> rows; ///< the rows of the children, in order

    friend void PrintTo(const TShownRowsCase &shown, std::ostream *out) { *out << shown.name; }
};

class ShownRows : public testing::TestWithParam<TShownRowsCase>
{
};

TEST_P(ShownRows, AreTheRunInViewAndTheCurrentRowInRowOrder)
{
    const TShownRowsCase &c = GetParam();
    const TShownRows shown(c.first, c.last, c.current);
    ASSERT_EQ(shown.Count(), int(c.rows.size()));
    for (int child = 0; child < shown.Count(); ++child) {
        EXPECT_EQ(shown.Row(child), c.rows[child]) << "child " << child;
        EXPECT_EQ(shown.Child(c.rows[child]), child) << "row " << c.rows[child];
    }
    EXPECT_EQ(shown.Row(-1), -1);
    EXPECT_EQ(shown.Row(shown.Count()), -1);
    for (const int row : {-1, 0, 5, 9, 10, 11, 19, 20, 21, 99, 100, 1000000}) {
        if (std::find(c.rows.begin(), c.rows.end(), row) == c.rows.end()) {
            EXPECT_EQ(shown.Child(row), -1) << "row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownRows,
                         testing::Values(TShownRowsCase{"None", 0, -1, -1, {}}, TShownRowsCase{"OneRow", 0, 0, 0, {0}},
                                         TShownRowsCase{"CurrentInView", 10, 13, 11, {10, 11, 12, 13}},
                                         TShownRowsCase{"NoCurrent", 10, 12, -1, {10, 11, 12}},
                                         TShownRowsCase{"CurrentAbove", 10, 12, 5, {5, 10, 11, 12}},
                                         TShownRowsCase{"CurrentBelow", 10, 12, 100, {10, 11, 12, 100}},
                                         TShownRowsCase{"CurrentJustBelow", 10, 12, 13, {10, 11, 12, 13}},
                                         TShownRowsCase{"CurrentOnly", 20, 19, 9, {9}}),
                         [](const testing::TestParamInfo<TShownRowsCase> &info) { return info.param.name; });

/// The memory that the process holds, in KiB.
long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

TEST(ListRows, AClientThatReadsEveryRowOfAMillionHoldsFewRowObjectsAndGivesThemBack)
{
    TEventRecorder recorder; // a screen reader is running
    constexpr int Rows = 1000000;
    TListBox list;
    list.resize(200, 300);
    list.Items().SetStyle(lbVirtual);
    list.SetOnData([](QWidget *, int index, QString &data) { data = ExpectedLine(index); });
    list.Items().SetCount(Rows);
    auto *accessible = dynamic_cast<TListBoxAccessible *>(Accessible(&list));
    ASSERT_NE(accessible, nullptr);
    [[maybe_unused]] const long before = ResidentKiB(); // not compared under the address sanitizer

    int most = 0;
    int wrong = 0;
    for (int row = 0; row < Rows; ++row) {
        if (RowOf(accessible, row)->text(QAccessible::Name) != ExpectedLine(row) && ++wrong <= 3)
            ADD_FAILURE() << "row " << row << " reads "
                          << RowOf(accessible, row)->text(QAccessible::Name).toStdString();
        most = std::max(most, accessible->RowObjectCountForTests());
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(accessible->childCount(), 0); // what a client's GetChildren asks for
    EXPECT_LE(most, 5000);

    // The row objects of rows out of view are given back a moment later, without a refill.
    const QAccessible::Id shownRow = QAccessible::uniqueId(RowOf(accessible, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return accessible->RowObjectCountForTests() <= RowsInView(list); }, 2000))
        << accessible->RowObjectCountForTests() << " row objects are left";
    EXPECT_EQ(QAccessible::accessibleInterface(shownRow), RowOf(accessible, 0)); // a shown row keeps its object
#if !defined(__SANITIZE_ADDRESS__) // which holds freed memory back for a while
    EXPECT_LE(ResidentKiB() - before, 30 * 1024);
#endif
}

struct TScrollCase
{
    const char *name;
    TButton *TForm1::*button;
    std::vector<Qt::Key> keys; ///< pressed in the list after the fill
    int topIndex; ///< then set, if not -1

    friend void PrintTo(const TScrollCase &scroll, std::ostream *out) { *out << scroll.name; }
};

class ScrolledList : public WindowAccessibility, public testing::WithParamInterface<TScrollCase>
{
};

// Every row is read where the list draws it, wherever it is scrolled to: its name is the text drawn
// for it, its rectangle is where that text is drawn, and the row at a point is the row drawn there.
TEST_P(ScrolledList, ReadsEachRowWhereItIsDrawn)
{
    (Form.get()->*GetParam().button)->click();
    TListBox *box = Form->ListBox1;
    box->setFocus();
    for (const Qt::Key key : GetParam().keys)
        QTest::keyClick(box, key);
    if (GetParam().topIndex >= 0)
        box->SetTopIndex(GetParam().topIndex);
    const int top = box->TopIndex();
    ASSERT_GT(top, 1000);
    QAccessibleInterface *list = List();
    const int height = box->ItemHeight();
    const QWidget *viewport = box->viewport();

    const int inView = RowsInView(*box);
    for (int offset = 0; offset < inView; ++offset) {
        const int row = top + offset;
        SCOPED_TRACE(row);
        QAccessibleInterface *object = RowOf(list, row);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->text(QAccessible::Name), ExpectedLine(row));
        const QRect drawn(viewport->mapToGlobal(QPoint(0, offset * height)), QSize(viewport->width(), height));
        EXPECT_EQ(object->rect(), drawn);
        EXPECT_FALSE(object->state().offscreen);
        for (const QPoint at : {drawn.topLeft(), drawn.center(), QPoint(drawn.right(), drawn.top() + height - 1)}) {
            if (!viewport->rect().contains(viewport->mapFromGlobal(at)))
                continue; // the part of the last row that the view cuts off
            QAccessibleInterface *hit = list->childAt(at.x(), at.y());
            ASSERT_NE(hit, nullptr) << at.x() << "," << at.y();
            EXPECT_EQ(hit->tableCellInterface()->rowIndex(), row);
            EXPECT_EQ(hit->text(QAccessible::Name), ExpectedLine(row));
        }
        EXPECT_EQ(list->indexOfChild(object), row);
    }
    // The rows just outside the view say so.
    EXPECT_TRUE(RowOf(list, top - 1)->state().offscreen);
    EXPECT_EQ(RowOf(list, top - 1)->text(QAccessible::Name), ExpectedLine(top - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Scrolls, ScrolledList,
    testing::Values(
        TScrollCase{"StandardScrolledTo4321", &TForm1::Button1, {}, 4321},
        TScrollCase{"VirtualScrolledTo4321", &TForm1::Button2, {}, 4321},
        TScrollCase{"StandardEndPageUp", &TForm1::Button1, {Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageUp}, -1},
        TScrollCase{"VirtualEndPageUp", &TForm1::Button2, {Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageUp}, -1}),
    [](const testing::TestParamInfo<TScrollCase> &info) { return info.param.name; });

struct TButtonCase
{
    const char *name;
    TButton *TForm1::*button;
    const char *caption;
    TListBoxStyle style;

    friend void PrintTo(const TButtonCase &button, std::ostream *out) { *out << button.name; }
};

class ButtonAccessibility : public WindowAccessibility, public testing::WithParamInterface<TButtonCase>
{
};

TEST_P(ButtonAccessibility, IsNamedByItsCaptionAndItsPressActionRunsTheFill)
{
    QAccessibleInterface *button = Accessible(Form.get()->*GetParam().button);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QString::fromLatin1(GetParam().caption));
    QAccessibleActionInterface *actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->ListBox1->Items().Count() == N + 1; }));
    EXPECT_EQ(Form->ListBox1->Items().Style(), GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonAccessibility,
                         testing::Values(TButtonCase{"Standard", &TForm1::Button1, "lbStandard", lbStandard},
                                         TButtonCase{"Virtual", &TForm1::Button2, "lbVirtual", lbVirtual}),
                         [](const testing::TestParamInfo<TButtonCase> &info) { return info.param.name; });

TEST_F(WindowAccessibility, TheWindowIsAWindowNamedByItsCaption)
{
    QAccessibleInterface *window = Accessible(Form.get());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Form1"));
    EXPECT_GE(window->indexOfChild(Accessible(Form->ListBox1)), 0);
}

TEST_F(WindowAccessibility, NumberEntryExposesItsValueRangeAndText)
{
    TSpinEdit *entry = Form->SpinEdit1;
    QAccessibleInterface *accessible = Accessible(entry);
    EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
    QAccessibleValueInterface *value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 10000);
    EXPECT_EQ(value->maximumValue().toInt(), 1000000);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1000);

    // The value is what a fill would read; the text is what the entry shows.
    const struct
    {
        const char *typed;
        int value;
    } cases[] = {{"50000", 50000}, {"5", 10000}, {"2000000", 1000000}, {"-", 10000}};
    for (const auto &typed : cases) {
        SCOPED_TRACE(typed.typed);
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, QString::fromLatin1(typed.typed));
        EXPECT_EQ(value->currentValue().toInt(), typed.value);
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromLatin1(typed.typed));
    }

    value->setCurrentValue(20000);
    EXPECT_EQ(entry->Value(), 20000);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("20000"));
}

TEST_F(WindowAccessibility, TheListTheEntryAndTheLabelAreNamedByWhatTheyHoldAndTheLabelIsTheStatus)
{
    EXPECT_EQ(List()->text(QAccessible::Name), QStringLiteral("Generated lines"));
    EXPECT_EQ(Accessible(Form->SpinEdit1)->text(QAccessible::Name), QStringLiteral("Lines to generate"));
    QAccessibleInterface *label = Accessible(Form->Label1);
    EXPECT_EQ(label->role(), QAccessible::StatusBar);
    EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("Fill status"));

    // What it says is its description; its one child is the notification, which is never visible, so
    // that a screen reader reading what the status bar shows reads the text once.
    Form->Button1->click();
    ASSERT_FALSE(Form->Label1->text().isEmpty());
    EXPECT_EQ(label->text(QAccessible::Description), Form->Label1->text());
    ASSERT_EQ(label->childCount(), 1);
    QAccessibleInterface *notification = label->child(0);
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(label->indexOfChild(notification), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notification->text(QAccessible::Name).isEmpty(); }));
    EXPECT_EQ(notification->text(QAccessible::Name), Form->Label1->text());
    EXPECT_TRUE(notification->state().invisible);
    EXPECT_TRUE(notification->rect().isEmpty());
}

TEST_P(ListAfterFill, TheOutcomeIsToldOnceTheFillHasEndedAndTheFocusStays)
{
    TButton *button = Form.get()->*GetParam().button;
    button->setFocus();
    TEventRecorder::Events().clear();
    button->click();
    EXPECT_TRUE(Recorder.Told().isEmpty()) << "told before the press has been handled";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorder.Told().isEmpty(); }));
    EXPECT_EQ(Recorder.Told(), QStringList{Form->Label1->text()});
    EXPECT_TRUE(Form->Label1->text().startsWith(QStringLiteral("10,001 rows\n")));
    EXPECT_TRUE(button->hasFocus());
    // A screen reader keeps the names and descriptions it has read until it hears of a change: the
    // notification's new name comes before it shows, and the label's new text is told as it comes.
    const auto &events = TEventRecorder::Events();
    const auto shown = std::find_if(events.begin(), events.end(), [](const TRecordedEvent &event) {
        return event.Type == QAccessible::ObjectShow && !event.Told.isNull();
    });
    EXPECT_TRUE(std::any_of(events.begin(), shown, [&](const TRecordedEvent &event) {
        return event.Type == QAccessible::NameChanged && event.Object == Form->Label1 && event.Row == -2;
    }));
    EXPECT_TRUE(Recorder.Has(QAccessible::DescriptionChanged, Form->Label1, -1));
    EXPECT_EQ(Accessible(Form->Label1)->child(0)->text(QAccessible::Name), Form->Label1->text()); // what was told

    // Each fill is told, the same outcome too.
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Recorder.Told().size() == 2; }));
    EXPECT_EQ(Recorder.Told().back(), Form->Label1->text());
}

TEST_F(WindowAccessibility, APressThatANewerOneTookOverIsNotTold)
{
    // The second press comes while the first fill makes its lines; the first ends without an outcome.
    const int n = 300000; // long enough for the generation to pump events
    Form->SpinEdit1->SetValue(n);
    bool pressed = false;
    Application->ProcessMessagesForTests = [&] {
        if (!std::exchange(pressed, true)) {
            Form->SpinEdit1->SetValue(N);
            Form->Button2->click();
        }
    };
    const auto restore = qScopeGuard([] { Application->ProcessMessagesForTests = nullptr; });
    TEventRecorder::Events().clear();
    Form->Button1->click();
    ASSERT_TRUE(pressed) << "the fill did not pump";
    Application->ProcessMessagesForTests = nullptr;
    EXPECT_FALSE(QTest::qWaitFor([&] { return Recorder.Told().size() > 1; }, 500));
    EXPECT_EQ(Recorder.Told(), QStringList{Form->Label1->text()});
    EXPECT_TRUE(Form->Label1->text().startsWith(QStringLiteral("10,001 rows\n")));
}

TEST_F(WindowAccessibility, TheProgressOfALongFillIsNotTold)
{
    // The generation waits at one pump until the label has shown how far it has come, and lets events
    // run a while more, as a long generation does.
    QStringList shown;
    bool waited = false;
    Application->ProcessMessagesForTests = [&] {
        if (!std::exchange(waited, true)) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return Form->Label1->text().startsWith(QStringLiteral("lines ")); }, 2000));
            QTest::qWait(100);
        }
        shown.append(Form->Label1->text());
    };
    const auto restore = qScopeGuard([] { Application->ProcessMessagesForTests = nullptr; });
    TEventRecorder::Events().clear();
    Form->Button2->click();
    Application->ProcessMessagesForTests = nullptr;
    ASSERT_TRUE(shown.contains(QStringLiteral("lines 0%"))) << shown.join(u' ').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorder.Told().isEmpty(); }));
    EXPECT_EQ(Recorder.Told(), QStringList{Form->Label1->text()});
}

TEST_F(WindowAccessibility, AFailedFillIsToldOnceItsMessageHasGone)
{
    Form->Button1->setFocus();
    LineLimits limits;
    limits.Limit(Form->ListBox1->Items().LinesForTests(), 1234);
    // The error is shown in a modal window, as the message box is, which closes a little later, once
    // the outcome could have been told.
    QStringList toldWhileTheMessageShowed = {QStringLiteral("(no message showed)")};
    const ShownMessages showing([&](const QString &) {
        QDialog message(Form.get());
        QTimer::singleShot(300, &message, [&] {
            toldWhileTheMessageShowed = Recorder.Told();
            message.accept();
        });
        message.exec();
        Form->activateWindow(); // as the window system does once the message has gone
    });
    TEventRecorder::Events().clear();
    Form->Button1->click();
    limits.Clear();

    EXPECT_EQ(toldWhileTheMessageShowed, QStringList());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorder.Told().isEmpty(); }));
    EXPECT_EQ(Recorder.Told(), QStringList{QStringLiteral("failed")});
    EXPECT_TRUE(Form->Button1->hasFocus());
}

TEST_F(WindowAccessibility, AfterTheMessageTheOutcomeWaitsUntilTheFocusIsBack)
{
    Form->Button1->setFocus();
    LineLimits limits;
    limits.Limit(Form->ListBox1->Items().LinesForTests(), 1234);
    // Each timeout of the announcement's timer is one look at whether the outcome may be told. The message
    // closes after the first look, made while it showed; the window system gives the focus back only
    // later, when the test activates the window.
    TAnnouncement *announcement = TAnnouncement::Of(Form->Label1);
    ASSERT_NE(announcement, nullptr);
    QTimer *timer = announcement->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    int looks = 0;
    QDialog *showing = nullptr;
    const auto counting = QObject::connect(timer, &QTimer::timeout, Form.get(), [&] {
        if (++looks == 1 && showing)
            showing->accept();
    });
    ErrorReport->ShowExceptionForTests = [&](const QString &) {
        QDialog message(Form.get());
        showing = &message;
        message.exec();
        showing = nullptr;
    };
    const auto restore = qScopeGuard([&] {
        ErrorReport->ShowExceptionForTests = nullptr;
        QObject::disconnect(counting);
    });
    TEventRecorder::Events().clear();
    Form->Button1->click();
    limits.Clear();
    ASSERT_EQ(looks, 1) << "the message did not wait for the announcement's first look";

    // Two more looks without the focus: the outcome still waits, as the window system may not have given
    // the focus back yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks >= 3 || !Recorder.Told().isEmpty(); }));
    ASSERT_EQ(Recorder.Told(), QStringList()) << "told at look " << looks << ", before the focus was back";
    Form->activateWindow(); // as the window system does once the message has gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorder.Told().isEmpty(); }));
    EXPECT_EQ(Recorder.Told(), QStringList{QStringLiteral("failed")});
    // Told because the focus came back, at the next look or, where the activation came late, the one
    // after; not because it gave up waiting, which it does at the sixth.
    EXPECT_LE(looks, 5) << "told only once it gave up waiting for the focus";
}

TEST_F(WindowAccessibility, AnOutcomeNotYetToldGoesUntoldWhenTheNextFillStarts)
{
    // The first fill ends, and the next starts before its outcome has been told, as when the next press
    // is waiting already; while the next one makes its lines and lets events run, nothing is told, and
    // then only its own outcome.
    TEventRecorder::Events().clear();
    Form->Button2->click();
    ASSERT_TRUE(TAnnouncement::Of(Form->Label1)->Waiting());
    QStringList toldDuringTheNext = {QStringLiteral("(the next fill did not pump)")};
    bool pumped = false;
    Application->ProcessMessagesForTests = [&] {
        if (!std::exchange(pumped, true)) {
            QCoreApplication::processEvents();
            toldDuringTheNext = Recorder.Told();
        }
    };
    const auto restore = qScopeGuard([] { Application->ProcessMessagesForTests = nullptr; });
    Form->SpinEdit1->SetValue(300000); // long enough for the generation to pump events
    Form->Button1->click();
    Application->ProcessMessagesForTests = nullptr;
    EXPECT_EQ(toldDuringTheNext, QStringList());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorder.Told().isEmpty(); }));
    EXPECT_EQ(Recorder.Told(), QStringList{Form->Label1->text()});
    EXPECT_TRUE(Form->Label1->text().startsWith(QStringLiteral("300,001 rows\n")));
}

} // namespace
