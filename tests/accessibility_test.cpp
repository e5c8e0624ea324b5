// What assistive technology reads of the window through the toolkit's accessibility interfaces: the
// list and its rows in both styles, the selection, the buttons and the number entry.

#include "qtprinting.h"
#include "unit1.h"
#include "widgettest.h"
#include <core/errors.h>
#include <widgets/tapplication.h>
#include <widgets/tlistboxaccessible.h>

#include <QAccessible>
#include <QScopeGuard>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

struct TRecordedEvent
{
    QAccessible::Event Type;
    QObject *Object;
    int Child;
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

    bool Has(QAccessible::Event type, QObject *object, int child) const
    {
        for (const TRecordedEvent &event : Events())
            if (event.Type == type && event.Object == object && event.Child == child)
                return true;
        return false;
    }

private:
    static QPlatformAccessibility *Platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static void Record(QAccessibleEvent *event) { Events().push_back({event->type(), event->object(), event->child()}); }
};

QAccessibleInterface *Accessible(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(accessible, nullptr);
    return accessible;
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
    const char *Name;
    TButton *TForm1::*Button;
    TListBoxStyle Style;

    friend void PrintTo(const TFillCase &fill, std::ostream *out) { *out << fill.Name; }
};

class ListAfterFill : public WindowAccessibility, public testing::WithParamInterface<TFillCase>
{
};

TEST_P(ListAfterFill, ExposesEveryRowWithTheTextThatTheListShows)
{
    std::vector<int> requested;
    QObject::connect(Form->ListBox1, &TListBox::OnData, Form.get(),
                     [&requested](QWidget *, int index, QString &) { requested.push_back(index); });
    (Form.get()->*GetParam().Button)->click();
    ASSERT_EQ(Form->ListBox1->Style(), GetParam().Style);

    QAccessibleInterface *list = List();
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), N + 1);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), N + 1);
    EXPECT_EQ(list->tableInterface()->columnCount(), 1);
    EXPECT_EQ(list->child(N + 1), nullptr);

    requested.clear();
    QAccessibleInterface *first = list->child(0);
    QAccessibleInterface *last = list->child(N);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->parent(), list);
    EXPECT_EQ(list->indexOfChild(last), N);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("    000000"));
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("    010000"));
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("    010000"));
    // The virtual list keeps no text: each read is a data request, as painting makes.
    const std::vector<int> expected = GetParam().Style == lbVirtual ? std::vector<int>{0, N, N} : std::vector<int>{};
    EXPECT_EQ(requested, expected);
}

INSTANTIATE_TEST_SUITE_P(Fills, ListAfterFill,
                         testing::Values(TFillCase{"Standard", &TForm1::Button1, lbStandard},
                                         TFillCase{"Virtual", &TForm1::Button2, lbVirtual}),
                         [](const testing::TestParamInfo<TFillCase> &info) { return info.param.Name; });

TEST(ListRows, AreMadeOnlyWhenAskedForAndDroppedWithTheRowsOrTheList)
{
    auto list = std::make_unique<TListBox>();
    list->SetStyle(lbVirtual);
    QObject::connect(list.get(), &TListBox::OnData,
                     [](QWidget *, int index, QString &data) { data = QString::number(index); });
    list->SetCount(1000000);
    auto *accessible = dynamic_cast<TListBoxAccessible *>(Accessible(list.get()));
    ASSERT_NE(accessible, nullptr);

    EXPECT_EQ(accessible->childCount(), 1000000);
    EXPECT_EQ(accessible->RowObjectCount(), 0);

    QAccessibleInterface *row = accessible->child(999999);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("999999"));
    EXPECT_EQ(accessible->child(999999), row);
    EXPECT_EQ(accessible->RowObjectCount(), 1);
    const QAccessible::Id oldRow = QAccessible::uniqueId(row);
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), row);

    list->SetCount(10);
    EXPECT_EQ(accessible->RowObjectCount(), 0);
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), nullptr);
    EXPECT_EQ(accessible->childCount(), 10);
    EXPECT_EQ(accessible->child(10), nullptr);

    const QAccessible::Id kept = QAccessible::uniqueId(accessible->child(3));
    list.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(kept), nullptr);
}

TEST(ListRows, ReadAsEmptyWhenTheDataRequestFailsAndTheErrorIsShownAfterwards)
{
    TListBox list;
    list.SetStyle(lbVirtual);
    QObject::connect(&list, &TListBox::OnData,
                     [](QWidget *, int, QString &) { throw EListError(QStringLiteral("no such line")); });
    list.SetCount(3);
    QStringList shown;
    Application->OnException = [&shown](const QString &message) { shown.append(message); };
    const auto restore = qScopeGuard([] { Application->OnException = nullptr; });

    EXPECT_EQ(Accessible(&list)->child(2)->text(QAccessible::Name), QString());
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
    EXPECT_EQ(table->selectedCells().front(), list->child(N));
    EXPECT_TRUE(list->child(N)->state().selected);
    EXPECT_TRUE(list->child(N)->state().focused);
    EXPECT_TRUE(list->child(N)->tableCellInterface()->isSelected());
    EXPECT_FALSE(list->child(N - 1)->state().selected);
    EXPECT_EQ(list->focusChild(), list->child(N));

    // A selection made through the interface is the list's own.
    EXPECT_TRUE(table->selectRow(7));
    EXPECT_EQ(box->ItemIndex(), 7);
    EXPECT_TRUE(Recorder.Has(QAccessible::Selection, box, 7));
    EXPECT_TRUE(table->unselectRow(7));
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_TRUE(Recorder.Has(QAccessible::SelectionRemove, box, 7));
}

TEST_F(WindowAccessibility, AnnouncesTheReplacedRowsAndDropsTheOldOnes)
{
    Form->Button1->click();
    auto *list = dynamic_cast<TListBoxAccessible *>(List());
    ASSERT_NE(list, nullptr);
    const QAccessible::Id oldRow = QAccessible::uniqueId(list->child(5));

    TEventRecorder::Events().clear();
    Form->Button2->click();
    EXPECT_TRUE(Recorder.Has(QAccessible::TableModelChanged, Form->ListBox1, -1));
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), nullptr);
    EXPECT_EQ(list->childCount(), N + 1);
    EXPECT_EQ(list->child(5)->text(QAccessible::Name), QStringLiteral("    000005"));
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
    EXPECT_EQ(List()->focusChild(), List()->child(0));
    EXPECT_TRUE(List()->child(0)->state().focused);
}

struct TButtonCase
{
    const char *Name;
    TButton *TForm1::*Button;
    const char *Caption;
    TListBoxStyle Style;

    friend void PrintTo(const TButtonCase &button, std::ostream *out) { *out << button.Name; }
};

class ButtonAccessibility : public WindowAccessibility, public testing::WithParamInterface<TButtonCase>
{
};

TEST_P(ButtonAccessibility, IsNamedByItsCaptionAndItsPressActionRunsTheFill)
{
    QAccessibleInterface *button = Accessible(Form.get()->*GetParam().Button);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QString::fromLatin1(GetParam().Caption));
    QAccessibleActionInterface *actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->ListBox1->Items().Count() == N + 1; }));
    EXPECT_EQ(Form->ListBox1->Style(), GetParam().Style);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonAccessibility,
                         testing::Values(TButtonCase{"Standard", &TForm1::Button1, "lbStandard", lbStandard},
                                         TButtonCase{"Virtual", &TForm1::Button2, "lbVirtual", lbVirtual}),
                         [](const testing::TestParamInfo<TButtonCase> &info) { return info.param.Name; });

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
        const char *Typed;
        int Value;
    } cases[] = {{"50000", 50000}, {"5", 10000}, {"2000000", 1000000}, {"-", 10000}};
    for (const auto &typed : cases) {
        SCOPED_TRACE(typed.Typed);
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, QString::fromLatin1(typed.Typed));
        EXPECT_EQ(value->currentValue().toInt(), typed.Value);
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromLatin1(typed.Typed));
    }

    value->setCurrentValue(20000);
    EXPECT_EQ(entry->Value(), 20000);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("20000"));
}

} // namespace
