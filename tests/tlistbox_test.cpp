// SPDX-License-Identifier: MIT
// The list control on its own: both styles, the row operations, painting, keys, wheel and mouse.

#include "datalines.h"
#include "expectedlines.h"
#include "focuschange.h"
#include "linelimits.h"
#include "paintwatcher.h"
#include "qtprinting.h"
#include "widgettest.h"
#include <core/errors.h>
#include <core/tstringlist.h>
#include <widgets/tapplication.h>
#include <widgets/tlistbox.h>

#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Appends rather than replaces, and starts at number 0, so on an empty list row i holds
// ExpectedLine(i). The tests rely on that match when they compare a row with its number.
void AddLines(TStringList &lines, int count)
{
    for (int i = 0; i < count; ++i)
        AddLine(lines, ExpectedLine(i));
}

/// A list the size of the window's, shown, in the window's font. In the virtual style it answers the
/// data requests with the numbered lines and records which rows were asked for.
class ListBoxTest : public testing::Test
{
protected:
    // An ASSERT that fails here ends the test before its body runs, so no test works on a list
    // that was never exposed.
    void SetUp() override
    {
        list.setObjectName(QStringLiteral("ListBox1"));
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(12);
        list.setFont(font);
        list.resize(190, 158);
        // The handler holds references to the fixture's own list and record, so it stays valid for
        // the whole test body. Requests are recorded in the order they come, repeats included.
        list.SetOnData([&shown = list, &requests = asked](QWidget *control, int index, QString &data) {
            EXPECT_EQ(control, &shown);
            requests.push_back(index);
            data = ExpectedLine(index);
        });
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QApplication::processEvents();
    }

    // The style goes first because a count is refused in the standard style. Events are processed
    // before the record is cleared, so requests from paints these two calls caused are dropped and
    // the test starts with an empty record.
    void MakeVirtual(int count)
    {
        list.Items().SetStyle(lbVirtual);
        list.Items().SetCount(count);
        QApplication::processEvents();
        asked.clear();
    }

    /// Rows that have some part in view, and rows wholly in view.
    int RowsTouchingView() const { return (list.viewport()->height() + 11) / 12; }
    // Rounds down where RowsTouchingView rounds up, both for rows 12 pixels high. A view of 154
    // pixels has 154 / 12 = 12 whole rows and 165 / 12 = 13 rows touched. Both counts suppose that
    // the top row starts at the view's upper edge.
    int WholeRowsInView() const { return list.viewport()->height() / 12; }
    bool WhollyInView(int row) const { return list.viewport()->rect().contains(list.ItemRect(row)); }

    TListBox list;
    // Must stay declared after the list: members are initialised in the order of declaration, and
    // this reference is taken from the list.
    TListRows &items = list.Items();
    std::vector<int> asked;
};

TEST_F(ListBoxTest, StandardStyleKeepsCopiesInOrderAndAssignReplacesThem)
{
    TStringList lines;
    AddLines(lines, 1000);
    items.Assign(lines);
    // The second Assign must replace the rows of the first. If it appended, the count below would
    // be 2000.
    items.Assign(lines);
    ASSERT_EQ(items.Count(), 1000);
    EXPECT_EQ(items.Strings(0), ExpectedLine(0));
    EXPECT_EQ(items.Strings(537), ExpectedLine(537));
    EXPECT_EQ(items.Strings(999), ExpectedLine(999));
    EXPECT_TRUE(asked.empty()) << "the standard style asks for nothing";

    lines.Clear(); // the rows are the list's own copy
    EXPECT_EQ(items.Strings(999), ExpectedLine(999));

    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(list.Items().RowBytes(), 0);
}

TEST_F(ListBoxTest, StandardRowsTakeAtMost26BytesEach)
{
    TStringList lines;
    // One line past a million, so the rows run up to number 1000000. The limit below then comes to
    // 26 * 1000001 = 26000026 bytes.
    AddLines(lines, 1000001);
    items.Assign(lines);
    ASSERT_EQ(items.Count(), 1000001);
    EXPECT_LE(list.Items().RowBytes(), 26 * qsizetype(items.Count()));
}

TEST_F(ListBoxTest, VirtualStyleKeepsOnlyACountAndAsksForEveryText)
{
    MakeVirtual(1000000);
    EXPECT_EQ(items.Count(), 1000000);
    EXPECT_EQ(list.Items().RowBytes(), 0);
    EXPECT_EQ(items.Strings(999999), ExpectedLine(999999));
    // Exactly one request, for the row just read: neither Count nor RowBytes may ask for a text.
    EXPECT_EQ(asked, std::vector<int>{999999});
}

TEST_F(ListBoxTest, ChangingTheStyleDropsTheRowsAndKeepingItKeepsThem)
{
    TStringList lines;
    AddLines(lines, 500);
    items.Assign(lines);
    list.SetItemIndex(300);
    list.SetTopIndex(250);
    // Setting the style the list already has must do nothing. The rows, the selection and the
    // scroll position set above are all checked, since a reset could lose any one of them.
    list.Items().SetStyle(lbStandard);
    EXPECT_EQ(items.Count(), 500);
    EXPECT_EQ(list.ItemIndex(), 300);
    EXPECT_EQ(list.TopIndex(), 250);

    list.Items().SetStyle(lbVirtual);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(list.Items().RowBytes(), 0);
    // Nothing is left of the rows dropped: no selection, and nothing to scroll to.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
    // The same rule for the virtual style, where the count is all there is to lose.
    list.Items().SetCount(7);
    list.Items().SetStyle(lbVirtual);
    EXPECT_EQ(items.Count(), 7);

    list.Items().SetStyle(lbStandard);
    EXPECT_EQ(items.Count(), 0);
}

TEST_F(ListBoxTest, ReadingOutsideTheRowsIsAListIndexError)
{
    TStringList lines;
    AddLines(lines, 3);
    items.Assign(lines);
    // Standard comes first because the rows were assigned in that style. Going virtual drops them,
    // so MakeVirtual(3) sets the count again, and in both passes rows 0 to 2 exist while -1 and 3
    // lie just outside on either side.
    for (TListBoxStyle style : {lbStandard, lbVirtual}) {
        SCOPED_TRACE(style == lbStandard ? "standard" : "virtual");
        if (style == lbVirtual)
            MakeVirtual(3);
        for (int index : {-1, 3}) {
            try {
                items.Strings(index);
                ADD_FAILURE() << "row " << index << " was read";
            } catch (const EListError &e) {
                EXPECT_EQ(e.Message(), ErrorText::ListIndexOutOfBounds(index).Shown);
            }
        }
        // The index has to be checked before the data handler is called. The requests made by
        // painting were already cleared in MakeVirtual, so anything found here came from the
        // refused reads.
        EXPECT_TRUE(asked.empty()) << "no data request for a row that does not exist";
    }
    // The loop compares with the same ErrorText function, so it would follow any change of
    // wording. This line pins the text itself.
    EXPECT_EQ(ErrorText::ListIndexOutOfBounds(3).Shown.toStdString(), "List index out of bounds (3)");
}

TEST_F(ListBoxTest, CountIsRefusedWithTheListsNameUnlessVirtualAndNotNegative)
{
    struct Case
    {
        const char *what;
        TListBoxStyle style;
        const char *name;
        int count;
        const char *message;
    };
    // A count of 0 on the standard list is refused like 10, so the style decides there and not the
    // number. The changed names show that the message takes the object name as it is at the time
    // of the error.
    const Case cases[] = {
        {"standard list", lbStandard, "ListBox1", 10,
         "The list box (ListBox1) must have the Virtual style for its Count to be set"},
        {"standard list of another name", lbStandard, "Other", 0,
         "The list box (Other) must have the Virtual style for its Count to be set"},
        {"negative count", lbVirtual, "ListBox1", -1, "An error occurred while setting the value of ListBox1.Count"},
        {"most negative count", lbVirtual, "Other", INT_MIN,
         "An error occurred while setting the value of Other.Count"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The style is set before the rows because a change of style drops them. Each case then
        // starts with four rows, through Assign or SetCount as the style allows, which is what the
        // count of 4 after the refusal is measured against.
        list.Items().SetStyle(c.style);
        list.setObjectName(QString::fromUtf8(c.name));
        TStringList lines;
        AddLines(lines, 4);
        if (c.style == lbStandard)
            items.Assign(lines);
        else
            list.Items().SetCount(4);
        try {
            list.Items().SetCount(c.count);
            ADD_FAILURE() << "the count was set";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
        EXPECT_EQ(items.Count(), 4) << "the list keeps the rows it had";
        EXPECT_EQ(list.Items().Style(), c.style);
    }
}

TEST_F(ListBoxTest, ARefusedRowStopsTheCopyAndKeepsTheRowsBeforeIt)
{
    TStringList lines;
    AddLines(lines, 10);
    LineLimits limits;
    // The store takes three lines and refuses the fourth, so rows 0, 1 and 2 stay and Assign stops
    // there.
    limits.Limit(list.Items().LinesForTests(), 3);
    try {
        items.Assign(lines);
        ADD_FAILURE() << "every row was taken";
    } catch (const EListError &e) {
        // The list reports the refused line as an EListError with its own text, where a TTextStore
        // limited in the same way lets std::bad_alloc out of its Assign.
        EXPECT_EQ(e.Message().toStdString(), "The line cannot be inserted");
    }
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Strings(2), ExpectedLine(2));
    EXPECT_EQ(lines.Count(), 10);
}

TEST_F(ListBoxTest, StoppedRedrawingPaintsNothingUntilTheLastEndUpdateThenOnce)
{
    int paints = 0;
    PaintWatcher watcher(list.viewport(), [&paints] { ++paints; });
    TStringList lines;
    AddLines(lines, 100);

    items.BeginUpdate();
    // Stops nest: with two BeginUpdate calls, the first EndUpdate must leave redrawing off and
    // only the second may turn it on.
    items.BeginUpdate();
    items.Assign(lines);
    list.SetItemIndex(5);
    items.Clear();
    items.Assign(lines);
    // Delivers any paint still waiting in the event queue. Without this, a count of zero could
    // just mean that the paint had not arrived yet.
    QApplication::processEvents();
    items.EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(paints, 0) << "painted while redrawing was stopped";
    EXPECT_FALSE(list.updatesEnabled());

    items.EndUpdate();
    EXPECT_TRUE(list.updatesEnabled());
    // Checked before any event is processed, so the repaint has to happen inside EndUpdate itself
    // and not through a posted event.
    EXPECT_EQ(paints, 1) << "the last EndUpdate repaints at once";
    QApplication::processEvents();
    EXPECT_EQ(paints, 1) << "and only once";

    items.EndUpdate(); // one too many changes nothing
    EXPECT_TRUE(list.updatesEnabled());
}

// Rows that bring the scroll bar in narrow the view; the repaint at EndUpdate already has the narrower
// view, so no second paint follows, as in a fill, whose rows arrive just before EndUpdate.
TEST_F(ListBoxTest, TheRepaintAtEndUpdateIsTheLastEvenWhenTheRowsBringTheScrollBarIn)
{
    // The test needs the bar hidden at the start; otherwise the rows could not narrow the view.
    ASSERT_FALSE(list.verticalScrollBar()->isVisible());
    QList<int> paintedWidths;
    PaintWatcher watcher(list.viewport(), [&] { paintedWidths << list.viewport()->width(); });
    TStringList lines;
    AddLines(lines, 100);

    items.BeginUpdate();
    items.Assign(lines);
    items.EndUpdate();
    QApplication::processEvents();

    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    // One comparison checks two things: a second paint would add an entry to the list, and a paint
    // made before the bar took its place would have recorded the wider view.
    EXPECT_EQ(paintedWidths, QList<int>{list.viewport()->width()});
}

// Painting: text placement, the selection's colours and the focus rectangle, read from the pixels.
class ListBoxPaintTest : public ListBoxTest
{
protected:
    // The common format without transparency lets pixels be compared exactly with opaque palette
    // colours, and two grabs with each other.
    QImage Grab() { return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    /// The box around the pixels of `rect` that differ from `background`.
    static QRect Ink(const QImage &image, const QRect &rect, QColor background)
    {
        // Starts as a null rectangle, which a union ignores, so the first differing pixel sets the
        // box. Pixels at (3, 4) and (7, 9) give a box 5 wide and 6 high. When nothing differs the
        // result stays empty, and callers must check for that before using its edges.
        QRect ink;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }

    /// Shows rows of `texts`, without the focus, whose rectangle is looked at on its own.
    void ShowRows(const QStringList &texts)
    {
        TStringList lines;
        for (const QString &text : texts)
            AddLine(lines, text);
        items.Assign(lines);
        list.clearFocus();
        QApplication::processEvents();
    }

    QColor Base() const { return list.palette().color(QPalette::Base); }
    QColor Highlight() const { return list.palette().color(QPalette::Highlight); }
};

TEST_F(ListBoxPaintTest, TextStartsTwoPixelsInAndIsCentredInItsRow)
{
    const QString text = QStringLiteral("H0");
    QImage reference(40, 40, QImage::Format_RGB32); // the text drawn at x = 0, to learn its left bearing
    reference.fill(Base());
    {
        QPainter painter(&reference);
        painter.setFont(list.font());
        painter.setPen(list.palette().color(QPalette::Text));
        painter.drawText(QPoint(0, 30), text);
    }
    const int bearing = Ink(reference, reference.rect(), Base()).left();

    for (int rowHeight : {12, 30}) {
        SCOPED_TRACE(rowHeight);
        list.SetItemHeight(rowHeight);
        ShowRows({text, text, text});
        const QImage image = Grab();
        // Row 2 is looked at as well as row 0 so that an error in the row height shows: at a
        // height of 30 its top must be at 60.
        for (int row : {0, 2}) {
            const QRect rect = list.ItemRect(row);
            ASSERT_EQ(rect.top(), row * rowHeight);
            ASSERT_EQ(rect.height(), rowHeight);
            const QRect ink = Ink(image, rect, Base());
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_EQ(ink.left(), rect.left() + 2 + bearing);
            const int above = ink.top() - rect.top();
            const int below = rect.bottom() - ink.bottom();
            EXPECT_LE(std::abs(above - below), 2) << "ink rows " << ink.top() << " to " << ink.bottom();
        }
    }
}

// While the list has the focus, the selected row is drawn in the highlight and its text in the highlighted
// text colour.
TEST_F(ListBoxPaintTest, TheSelectedRowIsDrawnInTheHighlightColours)
{
    ShowRows({QStringLiteral("H"), QStringLiteral("H"), QStringLiteral("H")});
    // A widget has the focus only while its window is active, so the window is activated and
    // waited for before setFocus.
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.SetItemIndex(1);
    list.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list.hasFocus());
    const QImage image = Grab();
    const QRect selected = list.ItemRect(1);
    const int right = selected.right() - 6; // clear of the focus mark
    EXPECT_EQ(image.pixelColor(right, selected.center().y()), Highlight());
    EXPECT_EQ(image.pixelColor(right, list.ItemRect(0).center().y()), Base());
    EXPECT_EQ(image.pixelColor(right, list.ItemRect(2).center().y()), Base());

    // The text is smoothed into the background, so its strongest pixel tells its colour.
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Starts at distance 0 from the highlight, so the first differing pixel replaces it, and the
    // scan ends with the pixel farthest from the background. If no text was drawn it stays the
    // highlight colour.
    QColor strongest = Highlight();
    for (int y = selected.top() + 2; y <= selected.bottom() - 2; ++y) // inside the focus mark
        for (int x = 3; x < 20; ++x)
            if (distance(image.pixelColor(x, y), Highlight()) > distance(strongest, Highlight()))
                strongest = image.pixelColor(x, y);
    const QColor highlightedText = list.palette().color(QPalette::HighlightedText);
    EXPECT_LT(distance(strongest, highlightedText), distance(strongest, list.palette().color(QPalette::Text)))
        << "the selected row's text is not in the highlighted-text colour but " << strongest.name().toStdString();
}

TEST(FocusMarkColour, StandsOutByTheGuidelinesContrastAgainstAnyBackground)
{
    const struct
    {
        QColor a, b;
        double contrast;
    } pairs[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // the lightest grey that passes 4.5 to 1 on white
        {QColor(0xB1, 0xC9, 0xD8), Qt::white, 1.72},
    };
    // Each pair is tried both ways round, since the ratio must not depend on which colour is given
    // first.
    for (const auto &pair : pairs) {
        EXPECT_NEAR(ContrastRatio(pair.a, pair.b), pair.contrast, 0.01) << pair.a.name().toStdString();
        EXPECT_NEAR(ContrastRatio(pair.b, pair.a), pair.contrast, 0.01) << pair.a.name().toStdString();
    }
    const struct
    {
        QColor background, mark;
    } marks[] = {
        {Qt::white, Qt::black},           {QColor(48, 140, 198), Qt::black}, // a light selection blue
        {QColor(21, 83, 158), Qt::white}, // a dark one
        {QColor(45, 45, 45), Qt::white},  {QColor(118, 118, 118), Qt::black}, // where the two come closest
    };
    for (const auto &c : marks) {
        SCOPED_TRACE(c.background.name().toStdString());
        EXPECT_EQ(FocusMarkColour(c.background), c.mark);
        // Black or white can always reach this: their ratios against one background multiply to
        // 21, so the better is at least the square root of 21, about 4.58. For the grey 118, white
        // gives 4.54 and black 21 / 4.54, about 4.62, so black wins narrowly.
        EXPECT_GE(ContrastRatio(FocusMarkColour(c.background), c.background), 4.5);
    }
}

// The focused row gets a solid band along its edges, at least two pixels wide, each pixel of which changes
// by 3 to 1 or more, on a selected row too (whose colours change as well) and under a dark palette; nothing
// outside the row changes.
TEST_F(ListBoxPaintTest, TheFocusedRowGetsABandThatStandsOutAndSoDoesAnEmptyList)
{
    const QStringList four = {QStringLiteral("H"), QStringLiteral("H"), QStringLiteral("H"), QStringLiteral("H")};
    struct Case
    {
        QStringList rows;
        int selected; ///< the focus is on the selected row, or the first when none is
    };
    const struct
    {
        const char *name;
        QPalette palette;
    } palettes[] = {{"default palette", list.palette()}, {"dark palette", DarkPalette()}};
    for (const auto &palette : palettes) {
        list.setPalette(palette.palette);
        for (const Case &c : {Case{four, -1}, Case{four, 2}, Case{{}, -1}}) {
            SCOPED_TRACE(testing::Message()
                         << palette.name << ", " << c.rows.size() << " rows, selected " << c.selected);
            ShowRows(c.rows);
            list.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
            list.SetItemIndex(c.selected);
            list.clearFocus();
            QApplication::processEvents();
            // Taken with the selection already set and only the focus missing, so whatever differs
            // in the next picture is due to the focus alone.
            const QImage without = Grab();
            list.setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(list.hasFocus());
            const QImage with = Grab();

            // With no selection, -1 becomes row 0. For the empty list this is the place where a
            // first row would be. The rectangle is scaled because the pictures are measured in
            // device pixels.
            const QRect row = InPicturePixels(list.ItemRect(std::max(c.selected, 0)), with.devicePixelRatio());
            const int band = int(2 * with.devicePixelRatio());
            const TFocusChange change = MeasureFocusChange(without, with, row);
            EXPECT_EQ(change.outside, 0) << "the focus changes only the focused row";
            EXPECT_EQ(change.strongBox, row) << "the outline runs along the row's edges";
            EXPECT_GE(change.edgeCover, 0.9) << "the outline has gaps";
            EXPECT_GE(change.strong, PerimeterArea(row, band)) << "less than a band two pixels wide";
            // On a selected row the highlight changes with the focus too, so pixels away from the
            // band differ as well. The weakest change and the total area are therefore judged only
            // without a selection.
            if (c.selected < 0) {
                EXPECT_GE(change.weakest, 3.0);
                EXPECT_LE(change.changed, PerimeterArea(row, 2 * band)) << "more than a band along the edges";
            }

            list.clearFocus();
            QApplication::processEvents();
            EXPECT_EQ(Grab(), without) << "the outline stays once the focus has gone";
        }
    }
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView)
{
    MakeVirtual(1000);
    // A page is one row less than fits, so one row stays in view as a link. With 12 whole rows a
    // page is 11: Page Down from row 1 selects 12, and Page Up from 999 selects 988.
    const int page = WholeRowsInView() - 1;
    struct Step
    {
        Qt::Key key;
        int selected;
    };
    // Each step starts from the row the step before it selected, so the order matters. The
    // repeated keys at 999 and 0 check that the selection stops at the ends.
    const Step steps[] = {
        {Qt::Key_Down, 1}, // from the row with the focus frame, though none is selected yet
        {Qt::Key_Up, 0},     {Qt::Key_Down, 1},       {Qt::Key_PageDown, 1 + page}, {Qt::Key_End, 999},
        {Qt::Key_Down, 999}, {Qt::Key_PageDown, 999}, {Qt::Key_PageUp, 999 - page}, {Qt::Key_Up, 998 - page},
        {Qt::Key_Home, 0},   {Qt::Key_PageUp, 0},
    };
    for (const Step &step : steps) {
        QTest::keyClick(&list, step.key);
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        EXPECT_EQ(list.ItemIndex(), step.selected);
        EXPECT_TRUE(WhollyInView(step.selected)) << "top row " << list.TopIndex();
    }
}

TEST_F(ListBoxTest, TheScrollBarAndTheWheelReachTheLastRow)
{
    MakeVirtual(1000);
    // An angle of -120 is one notch of a usual wheel, turned to scroll down.
    QWheelEvent notch(QPointF(10, 10), list.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &notch);
    EXPECT_EQ(list.TopIndex(), QApplication::wheelScrollLines());
    // The bound makes a wheel that stops short of the last row fail the test instead of hanging
    // it.
    for (int i = 0; i < 1000 && !WhollyInView(999); ++i)
        QApplication::sendEvent(list.viewport(), &notch);
    EXPECT_TRUE(WhollyInView(999));
    EXPECT_EQ(list.TopIndex(), list.verticalScrollBar()->maximum());

    MakeVirtual(1000001);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    EXPECT_TRUE(WhollyInView(1000000));
    list.viewport()->repaint();
    // The last request has to be the last row, so this also requires that a paint asks for its
    // rows from top to bottom.
    EXPECT_EQ(asked.back(), 1000000) << "the last row is painted";
}

TEST_F(ListBoxTest, AClickSelectsTheRowUnderThePointer)
{
    MakeVirtual(1000);
    list.SetTopIndex(100);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(30, list.ItemRect(103).center().y()));
    EXPECT_EQ(list.ItemIndex(), 103);

    MakeVirtual(2);
    list.SetItemIndex(1);
    // There is no row 5 among two rows; its rectangle only serves to find a point below the last
    // one.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(30, list.ItemRect(5).center().y()));
    EXPECT_EQ(list.ItemIndex(), 1) << "a click below the last row selects nothing else";
}

// Painting asks for the rows in view only: as many at a million rows as at ten thousand.
struct VisibleRowsCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    int count;
    bool atEnd;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ListBoxVisibleRowsTest : public ListBoxTest, public testing::WithParamInterface<VisibleRowsCase>
{
};

TEST_P(ListBoxVisibleRowsTest, APaintAsksForTheRowsInViewOnly)
{
    MakeVirtual(GetParam().count);
    if (GetParam().atEnd)
        list.SetTopIndex(list.verticalScrollBar()->maximum());
    QApplication::processEvents();
    asked.clear();

    list.viewport()->repaint();
    const int top = list.TopIndex();
    // The set drops repeats, so equal sizes mean no row was asked for twice. It is also sorted, so
    // its first and last elements are the lowest and highest rows requested.
    const std::set<int> distinct(asked.begin(), asked.end());
    EXPECT_EQ(distinct.size(), asked.size()) << "a row was asked for twice";
    EXPECT_LE(int(asked.size()), RowsTouchingView());
    for (int row = top; row < top + WholeRowsInView(); ++row)
        EXPECT_TRUE(distinct.count(row)) << "row " << row << " is in view but was not asked for";
    ASSERT_FALSE(asked.empty());
    EXPECT_GE(*distinct.begin(), top);
    EXPECT_LT(*distinct.rbegin(), top + RowsTouchingView());
    if (GetParam().atEnd) {
        EXPECT_EQ(*distinct.rbegin(), GetParam().count - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ListBoxVisibleRowsTest,
                         testing::Values(VisibleRowsCase{"TenThousandAtTop", 10000, false},
                                         VisibleRowsCase{"TenThousandAtEnd", 10000, true},
                                         VisibleRowsCase{"MillionAtTop", 1000000, false},
                                         VisibleRowsCase{"MillionAtEnd", 1000000, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListBoxTest, AnErrorInADataRequestIsShownAfterThePaint)
{
    QStringList shown;
    const ShownMessages catching(shown);
    {
        // Lives in a scope of its own, so the list is already destroyed when the events below are
        // processed. The waiting report must not depend on the list that raised it.
        TListBox failing;
        failing.resize(100, 60);
        failing.SetOnData(
            [](QWidget *, int index, QString &) { throw EListError(ErrorText::ListIndexOutOfBounds(index)); });
        failing.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&failing));
        failing.Items().SetStyle(lbVirtual);
        failing.Items().SetCount(1);
        failing.viewport()->repaint();
        EXPECT_TRUE(shown.isEmpty()) << "no message box in the middle of a paint";
    }
    QApplication::processEvents();
    // Stops the test here when nothing was reported, because first() must not be called on an
    // empty list.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), ErrorText::ListIndexOutOfBounds(0).Shown);
}

} // namespace
