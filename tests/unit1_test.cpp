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
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <iostream>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A dark palette whose highlight is light enough for a black focus mark, as some desktop themes have.
QPalette DarkPaletteWithALightHighlight()
{
    QPalette palette = DarkPalette();
    palette.setColor(QPalette::Base, QColor(36, 36, 36));
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return palette;
}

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

// The window's look with the keyboard focus on each control that takes it, against the same window with the
// focus elsewhere: the pixels that change by 3 to 1 or more in contrast cover at least a band two pixels
// wide (at the screen's scale) along the edges of the list's current row, of each button and of the entry,
// and draw an outline around it, under each style and palette. Each figure is printed.
TEST_F(Form1Test, TheKeyboardFocusChangesATwoPixelPerimeterByThreeToOne)
{
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    const struct
    {
        const char *name;
        std::optional<QPalette> palette;
    } palettes[] = {{"default palette", std::nullopt},
                    {"dark palette", DarkPalette()},
                    {"dark palette with a light highlight", DarkPaletteWithALightHighlight()}};
    for (const QString &style : {u"Fusion"_s, u"Windows"_s})
        for (const auto &palette : palettes) {
            QApplication::setStyle(style);
            FForm = std::make_unique<TForm1>(); // the entry takes its style when it is made
            if (palette.palette)
                FForm->setPalette(*palette.palette);
            ASSERT_TRUE(ShowActive(*FForm));
            FForm->SpinEdit1->SetValue(10'000);
            FForm->Button1->click();
            const auto picture = [this](QWidget *focus) {
                focus->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                EXPECT_TRUE(focus->hasFocus());
                return FForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
            };
            const auto inForm = [this](QWidget *control, const QRect &rect) {
                return rect.translated(control->mapTo(FForm.get(), QPoint()));
            };
            TListBox *list = FForm->ListBox1;
            const struct
            {
                std::string name;
                QWidget *control, *before;
                int selected; ///< the list's selected row, -1 for none
                QRect area; ///< what the mark goes around, in the form's pixels
            } cases[] = {
                {"the list's current row", list, FForm->SpinEdit1, -1, inForm(list->viewport(), list->ItemRect(0))},
                {"the list's selected row", list, FForm->SpinEdit1, 3, inForm(list->viewport(), list->ItemRect(3))},
                {"lbStandard", FForm->Button1, FForm->SpinEdit1, -1, inForm(FForm->Button1, FForm->Button1->rect())},
                {"lbVirtual", FForm->Button2, FForm->SpinEdit1, -1, inForm(FForm->Button2, FForm->Button2->rect())},
                {"the entry", FForm->SpinEdit1, list, -1, inForm(FForm->SpinEdit1, FForm->SpinEdit1->rect())},
            };
            for (const auto &c : cases) {
                SCOPED_TRACE(testing::Message() << style.toStdString() << ", " << palette.name << ", " << c.name);
                list->SetItemIndex(c.selected);
                const QImage without = picture(c.before);
                const QImage with = picture(c.control);
                const qreal ratio = with.devicePixelRatio();
                const QRect area = InPicturePixels(c.area, ratio);
                const QRect control = InPicturePixels(inForm(c.control, c.control->rect()), ratio);
                const TFocusChange change = MeasureFocusChange(without, with, control);
                const int needed = PerimeterArea(area, int(2 * ratio));
                std::cout << style.toStdString() << ", " << palette.name << ", " << ratio * 100 << " %, " << c.name
                          << ": " << change.strong << " pixels changed by 3:1 or more, of " << needed << " needed\n";
                EXPECT_GE(change.strong, needed);
                EXPECT_EQ(change.strongBox, area);
                EXPECT_GE(change.edgeCover, 0.9);
            }
        }
}

// The selected row is drawn in the highlight while the list has the focus and in a paler one, legible and
// still apart from the other rows, while it has not, so that the strongest mark follows the focus.
TEST_F(Form1Test, TheSelectionShowsWhetherTheListHasTheFocus)
{
    const struct
    {
        const char *name;
        std::optional<QPalette> palette;
    } palettes[] = {{"default palette", std::nullopt}, {"dark palette", DarkPalette()}};
    FForm->SpinEdit1->SetValue(10'000);
    FForm->Button1->click();
    TListBox *list = FForm->ListBox1;
    for (const auto &palette : palettes) {
        SCOPED_TRACE(palette.name);
        if (palette.palette)
            FForm->setPalette(*palette.palette);
        list->SetItemIndex(3);
        const auto picture = [&](QWidget *focus) {
            focus->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage focused = picture(list), unfocused = picture(FForm->SpinEdit1);
        const qreal ratio = focused.devicePixelRatio();
        const QRect row = InPicturePixels(list->ItemRect(3), ratio);
        // A point of the row's background, clear of its text and of the focus mark.
        const QPoint clear(row.right() - int(6 * ratio), row.center().y());
        const QColor fill = unfocused.pixelColor(clear);
        EXPECT_EQ(focused.pixelColor(clear), list->palette().color(QPalette::Active, QPalette::Highlight));
        EXPECT_NE(fill, focused.pixelColor(clear));
        EXPECT_NE(fill, unfocused.pixelColor(InPicturePixels(list->ItemRect(5), ratio).topRight()));
        double text = 1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                text = std::max(text, ContrastRatio(unfocused.pixelColor(x, y), fill));
        EXPECT_GE(text, 4.5) << "the unfocused selected row's text against its fill";
    }
}

// Without the focus a button looks as the style draws any push button: the mark is all that focus adds.
TEST_F(Form1Test, AnUnfocusedButtonLooksAsTheStyleDrawsIt)
{
    QPushButton plain(FForm->Button1->text(), FForm->Panel1);
    plain.setGeometry(FForm->Button1->geometry());
    plain.show();
    FForm->ListBox1->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(FForm->Button1->hasFocus());
    EXPECT_EQ(FForm->Button1->grab().toImage(), plain.grab().toImage());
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
