// SPDX-License-Identifier: MIT
#include "focuschange.h"
#include "linelimits.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <app/unit1.h>
#include <widgets/tapplication.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The program's window, created and shown as at start-up. Error messages are collected instead of shown.
class Form1Test : public testing::Test
{
protected:
    void SetUp() override
    {
        FForm = std::make_unique<TForm1>();
        FDataListBeforeShow = FForm->TextDataList();
        ASSERT_TRUE(ShowActive(*FForm));
    }

    void TearDown() override { FForm.reset(); }

    // Resizes the client area and lets the layout follow; the window may keep a minimum size.
    void ResizeClient(QSize size)
    {
        FForm->resize(size);
        QCoreApplication::processEvents();
    }

    QList<QWidget *> Controls() const
    {
        return {FForm->ListBox1, FForm->Panel1, FForm->Button1, FForm->Button2, FForm->SpinEdit1};
    }

    std::unique_ptr<TForm1> FForm;
    const TStringList *FDataListBeforeShow = nullptr;
    QStringList FMessages;
    ShownMessages FShown{FMessages};
};

TEST_F(Form1Test, ControlsStartAtTheirDesignedPlaces)
{
    EXPECT_EQ(FForm->size(), QSize(284, 158));
    EXPECT_EQ(FForm->ListBox1->geometry(), QRect(0, 0, 190, 158));
    EXPECT_EQ(FForm->Panel1->geometry(), QRect(190, 0, 94, 158));
    EXPECT_EQ(FForm->Button1->geometry(), QRect(11, 20, 75, 25));
    EXPECT_EQ(FForm->Button2->geometry(), QRect(11, 46, 75, 25));
    EXPECT_EQ(FForm->SpinEdit1->geometry(), QRect(13, 75, 73, 21));
    EXPECT_EQ(FForm->Button1->parentWidget(), FForm->Panel1);
    EXPECT_EQ(FForm->Button2->parentWidget(), FForm->Panel1);
    EXPECT_EQ(FForm->SpinEdit1->parentWidget(), FForm->Panel1);
}

TEST_F(Form1Test, ResizingGivesTheListTheRoomLeftOfTheFixedPanel)
{
    const QSize sizes[] = {{400, 300}, {284, 158}, {200, 120}, {1000, 90}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::PrintToString(size));
        ResizeClient(size);
        ASSERT_EQ(FForm->size(), size);
        EXPECT_EQ(FForm->ListBox1->geometry(), QRect(0, 0, size.width() - 94, size.height()));
        EXPECT_EQ(FForm->Panel1->geometry(), QRect(size.width() - 94, 0, 94, size.height()));
        EXPECT_EQ(FForm->Button1->geometry(), QRect(11, 20, 75, 25));
        EXPECT_EQ(FForm->Button2->geometry(), QRect(11, 46, 75, 25));
        EXPECT_EQ(FForm->SpinEdit1->geometry(), QRect(13, 75, 73, 21));
    }

    // Narrower than the window goes, the panel still keeps its width at the right edge.
    ResizeClient({1, 1});
    const QSize smallest = FForm->size();
    std::cout << "smallest client area: " << smallest.width() << " x " << smallest.height() << "\n";
    EXPECT_LE(smallest.width(), 284);
    EXPECT_LE(smallest.height(), 158);
    EXPECT_GT(FForm->ListBox1->width(), 0);
    EXPECT_EQ(FForm->ListBox1->geometry(), QRect(0, 0, smallest.width() - 94, smallest.height()));
    EXPECT_EQ(FForm->Panel1->geometry(), QRect(smallest.width() - 94, 0, 94, smallest.height()));
}

TEST_F(Form1Test, WindowHasOnlyTheSystemMenuAndCloseBoxInTheButtonFace)
{
    const Qt::WindowFlags flags = FForm->windowFlags();
    EXPECT_TRUE(FForm->isWindow());
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(FForm->windowTitle(), u"Form1"_s);
    EXPECT_EQ(FForm->backgroundRole(), QPalette::Button);
    EXPECT_TRUE(FForm->autoFillBackground());
    EXPECT_EQ(FForm->Button1->text(), u"lbStandard"_s);
    EXPECT_EQ(FForm->Button2->text(), u"lbVirtual"_s);
}

TEST_F(Form1Test, EveryControlUsesTheWindowsGothicFontAt12Pixels)
{
    const QStringList families = QStringList{u"ＭＳ Ｐゴシック"_s} + TForm::FallbackFaces();
    const bool ipaInstalled = QFontDatabase::families().contains(u"IPAPGothic"_s);
    EXPECT_EQ(FForm->FontName(), u"ＭＳ Ｐゴシック"_s);
    EXPECT_EQ(FForm->FontHeight(), 12);
    for (QWidget *widget : QList<QWidget *>{FForm.get()} + Controls()) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(widget->font().families(), families);
        EXPECT_EQ(widget->font().pixelSize(), 12);
        const QFontInfo used(widget->font());
        EXPECT_EQ(used.pixelSize(), 12);
        if (ipaInstalled) {
            EXPECT_EQ(used.family(), u"IPAPGothic"_s);
        }
    }
    if (!ipaInstalled)
        std::cout << "IPAPGothic is not installed; the face in use is not checked\n";
}

// The window is laid out in pixels for 96 dots per inch and drawn at the desktop's scale. The test runs
// again on a screen of 192 dots per inch (see CMakeLists.txt): there the whole window is drawn twice as
// large, its layout in scaled pixels unchanged, and the style does not widen the scroll bar or the
// entry's arrow buttons inside controls whose sizes are fixed.
TEST_F(Form1Test, KeepsItsLayoutAtTheScreensScale)
{
    // The scale the screen asks for: 1 unless the test is told otherwise.
    const double scale = qEnvironmentVariableIsSet("LISTFILL_EXPECT_SCALE")
                             ? qEnvironmentVariable("LISTFILL_EXPECT_SCALE").toDouble()
                             : 1.0;
    EXPECT_EQ(FForm->devicePixelRatio(), scale);
    EXPECT_EQ(FForm->screen()->logicalDotsPerInch(), 96);
    EXPECT_EQ(FForm->size(), QSize(284, 158));
    EXPECT_EQ(QFontInfo(FForm->font()).pixelSize(), 12);

    QImage at96Dpi(1, 1, QImage::Format_RGB32);
    at96Dpi.setDotsPerMeterX(qRound(96 / 0.0254));
    at96Dpi.setDotsPerMeterY(qRound(96 / 0.0254));
    for (QWidget *control : Controls()) {
        QStyleOption asShown;
        asShown.initFrom(control);
        QStyleOption asAt96Dpi = asShown;
        asAt96Dpi.fontMetrics = QFontMetrics(control->font(), &at96Dpi);
        const QStyle *style = control->style();
        EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent, &asShown, control),
                  style->pixelMetric(QStyle::PM_ScrollBarExtent, &asAt96Dpi, control))
            << control->objectName().toStdString();
    }
}

// The entry's text scrolls when it is wider than the entry: the first digits are then cut off. The
// positions of the first and the last character, as the entry reports them for input methods, are
// as far apart as the text is wide only when it has not scrolled.
// Disabled: with IPAPGothic, 1000000 is 53 pixels wide and the 73-pixel entry shows 48 of them; the
// remedy (another face, a narrower inset, a wider entry) is still to be chosen.
TEST_F(Form1Test, TheEntryShowsItsLargestValueInFull)
{
    QLineEdit *editor = FForm->SpinEdit1->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    FForm->SpinEdit1->SetValue(1'000'000);
    const auto caretX = [editor](int position) {
        editor->setCursorPosition(position);
        editor->grab(); // the scrolling is worked out when the entry paints
        return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    const int first = caretX(0);
    const int last = caretX(7);
    const int width = editor->fontMetrics().horizontalAdvance(u"1000000"_s);
    std::cout << "entry's text area " << editor->width() << " px; 1000000 is " << width << " px and shows "
              << last - first << " px\n";
    EXPECT_EQ(last - first, width);
}

TEST_F(Form1Test, StartsWithAnEmptyStandardListFocusedAndTheEntryAt50000)
{
    EXPECT_EQ(FForm->ListBox1->Items().Style(), lbStandard);
    EXPECT_EQ(FForm->ListBox1->Items().Count(), 0);
    EXPECT_EQ(FForm->SpinEdit1->text(), u"50000"_s);
    EXPECT_EQ(FForm->SpinEdit1->Value(), 50'000);
    EXPECT_EQ(QApplication::focusWidget(), FForm->ListBox1);
}

TEST_F(Form1Test, TabGoesFromTheListThroughTheButtonsToTheEntryAndBack)
{
    const QList<QWidget *> order = {FForm->Button1, FForm->Button2, FForm->SpinEdit1, FForm->ListBox1};
    ASSERT_EQ(QApplication::focusWidget(), FForm->ListBox1);
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << "expected " << next->objectName().toStdString();
    }
}

// The window's look with the keyboard focus on each of its list and buttons, against the same window with
// the focus on the entry: a dotted outline that changes its pixels by 3 to 1 or more around the list's
// current row and inside the focused button, under the default palette and a dark one, at the screen's
// scale.
TEST_F(Form1Test, TheKeyboardFocusShowsAsADottedOutlineThatStandsOut)
{
    const QPalette dark = DarkPalette();
    const struct
    {
        const char *name;
        QPalette palette;
    } palettes[] = {{"default palette", FForm->palette()}, {"dark palette", dark}};
    FForm->SpinEdit1->SetValue(10'000);
    FForm->Button1->click();
    const auto picture = [this](QWidget *focus) {
        focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(focus->hasFocus());
        return FForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const auto &palette : palettes) {
        FForm->setPalette(palette.palette);
        for (const int selected : {-1, 3}) {
            FForm->ListBox1->SetItemIndex(selected);
            const QImage without = picture(FForm->SpinEdit1);
            const QImage with = picture(FForm->ListBox1);
            SCOPED_TRACE(testing::Message() << palette.name << ", row " << selected << " selected");
            const qreal ratio = with.devicePixelRatio();
            const QRect list = InPicturePixels(FForm->ListBox1->geometry(), ratio);
            const QRect row = InPicturePixels(
                FForm->ListBox1->ItemRect(std::max(selected, 0)).translated(FForm->ListBox1->viewport()->pos()), ratio);
            const TFocusChange change = MeasureFocusChange(without, with, list);
            EXPECT_EQ(change.strongBox, row);
            EXPECT_GE(change.edgeCover, 0.45);
            EXPECT_GE(change.weakest, 3.0);
        }
        for (TButton *button : {FForm->Button1, FForm->Button2}) {
            SCOPED_TRACE(testing::Message() << palette.name << ", " << button->text().toStdString());
            const QImage without = picture(FForm->SpinEdit1);
            const QImage with = picture(button);
            const QRect face = InPicturePixels(button->rect().translated(button->mapTo(FForm.get(), QPoint())),
                                               with.devicePixelRatio());
            const TFocusChange change = MeasureFocusChange(without, with, face);
            // Inside the face, clear of its frame, and around most of it.
            EXPECT_TRUE(face.adjusted(2, 2, -2, -2).contains(change.strongBox))
                << testing::PrintToString(change.strongBox);
            EXPECT_GE(change.strongBox.width(), face.width() * 3 / 4) << testing::PrintToString(change.strongBox);
            EXPECT_GE(change.strongBox.height(), face.height() / 2) << testing::PrintToString(change.strongBox);
            EXPECT_GE(change.edgeCover, 0.45);
        }
    }
}

// uic turns a property that a class does not have, such as a misspelt one in unit1.ui, into a dynamic
// property without a word. Qt's own widgets keep some of their own, named "_q_...".
TEST_F(Form1Test, TheLayoutSetsOnlyPropertiesTheControlsHave)
{
    for (QObject *object : QList<QObject *>{FForm.get()} + FForm->findChildren<QObject *>()) {
        QStringList names;
        for (const QByteArray &name : object->dynamicPropertyNames())
            if (!name.startsWith("_q_"))
                names << QString::fromLatin1(name);
        EXPECT_TRUE(names.isEmpty()) << object->objectName().toStdString() << " (" << object->metaObject()->className()
                                     << "): " << names.join(u", ").toStdString();
    }
}

TEST_F(Form1Test, TheDataListLivesFromShowToTheCloseQuery)
{
    EXPECT_EQ(FDataListBeforeShow, nullptr);
    ASSERT_NE(FForm->TextDataList(), nullptr);
    EXPECT_EQ(FForm->TextDataList()->Count(), 0);

    EXPECT_TRUE(FForm->close());

    EXPECT_EQ(FForm->TextDataList(), nullptr);
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_TRUE(FMessages.isEmpty());
}

// What the user types reaches the fill pulled into the limits: pressing a button takes the focus from
// the entry first, which then shows the value the fill uses.
TEST_F(Form1Test, AFillUsesTheTypedValuePulledIntoTheLimits)
{
    const struct
    {
        const char *name;
        QString typed;
        TButton *button;
        int n;
    } cases[] = {
        {"below the minimum, standard", u"5"_s, FForm->Button1, 10'000},
        {"above the maximum, virtual", u"1200000"_s, FForm->Button2, 1'000'000},
        {"too big for 32 bits, standard", u"9999999999"_s, FForm->Button1, 1'000'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(FForm->SpinEdit1, Qt::LeftButton);
        ASSERT_TRUE(FForm->SpinEdit1->hasFocus());
        QTest::keyClick(FForm->SpinEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(FForm->SpinEdit1, c.typed);
        QTest::mouseClick(c.button, Qt::LeftButton);

        EXPECT_EQ(FForm->SpinEdit1->text(), QString::number(c.n));
        ASSERT_NE(FForm->TextDataList(), nullptr);
        EXPECT_EQ(FForm->TextDataList()->Count(), c.n + 1);
        EXPECT_EQ(FForm->ListBox1->Items().Count(), c.n + 1);
    }
    EXPECT_TRUE(FMessages.isEmpty());
}

// The list refusing rows, as when memory runs out, raises an error inside the click handler. The
// default error handler reports it and the window goes on: the next fill works.
TEST_F(Form1Test, AnErrorInAFillIsReportedAndTheWindowGoesOn)
{
    FForm->SpinEdit1->SetValue(10'000);
    LineLimits limits;
    limits.Limit(FForm->ListBox1->Items().LinesForTests(), 100);

    QTest::mouseClick(FForm->Button1, Qt::LeftButton);

    EXPECT_EQ(FMessages, QStringList{u"The line cannot be inserted"_s});
    EXPECT_TRUE(FForm->isVisible());
    ASSERT_NE(FForm->TextDataList(), nullptr);
    EXPECT_EQ(FForm->TextDataList()->Count(), 10'001);
    EXPECT_EQ(FForm->ListBox1->Items().Count(), 100);

    FMessages.clear();
    limits.Clear();
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_TRUE(FMessages.isEmpty());
    EXPECT_EQ(FForm->ListBox1->Items().Count(), 10'001);
}

} // namespace
