// SPDX-License-Identifier: MIT
// The label draws its text smaller, as far as it takes, where the text does not fit at its own size.

#include <widgets/tlabel.h>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace {

// Builds rooms for the label from text measured in pixel-sized fonts, then judges the font the
// label chose with the same metrics. Width and Height say how much room a text needs at a given
// size, and Fits tells whether a font stays within a room. The tests set font, size and text
// before asking for TextFont().
constexpr int kOwnPixels = 12;

QFont WithPixelSize(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

int Width(int pixels, const QString &line)
{
    return QFontMetrics(WithPixelSize(pixels)).horizontalAdvance(line);
}

int Height(int pixels, int lines)
{
    return QFontMetrics(WithPixelSize(pixels)).lineSpacing() * lines;
}

// Adds up line spacing for the height and checks the width line by line, so text with no line
// break counts as one line. An exact match still fits.
bool Fits(const QFont &font, const QString &text, QSize room)
{
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(u'\n');
    if (metrics.lineSpacing() * lines.size() > room.height())
        return false;
    for (const QString &line : lines)
        if (metrics.horizontalAdvance(line) > room.width())
            return false;
    return true;
}

TEST(Label, ShrinksItsTextAsFarAsItTakesToFit)
{
    const QString wide = u"1,000,001 rows"_s;
    const QString lines = u"rows\nms\nlist"_s;
    const struct
    {
        const char *name;
        QString text;
        QSize room;
        // In the narrow and low cases this is 12 - 4 = 8 pixels.
        int fitsAt; // a size at which the text fits: it is drawn no smaller
    } cases[] = {
        {"fits as it is", wide, {Width(kOwnPixels, wide) + 2, Height(kOwnPixels, 1) + 2}, kOwnPixels},
        {"four pixels too wide", wide, {Width(kOwnPixels - 4, wide), Height(kOwnPixels, 1)}, kOwnPixels - 4},
        {"four pixels too tall", lines, {Width(kOwnPixels, lines), Height(kOwnPixels - 4, 3)}, kOwnPixels - 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLabel label;
        label.setFont(WithPixelSize(kOwnPixels));
        label.resize(c.room);
        label.setText(c.text);
        // A frame or margin would leave the text less room than the case measured.
        ASSERT_EQ(label.contentsRect().size(), c.room);
        ASSERT_TRUE(Fits(WithPixelSize(c.fitsAt), c.text, c.room));
        // At 11 pixels the text must still not fit, or shrinking by a single pixel would pass.
        if (c.fitsAt < kOwnPixels) { // the case needs more than a pixel of shrinking
            ASSERT_FALSE(Fits(WithPixelSize(kOwnPixels - 1), c.text, c.room));
        }
        const QFont font = label.TextFont();
        EXPECT_TRUE(Fits(font, c.text, c.room)) << QFontInfo(font).pixelSize() << " pixels";
        EXPECT_GE(QFontInfo(font).pixelSize(), c.fitsAt) << "smaller than it takes";
    }
}

TEST(Label, StopsAtTheSmallestSizeWhereNothingFits)
{
    TLabel label;
    label.setFont(WithPixelSize(kOwnPixels));
    label.resize(4, 4);
    label.setText(u"1,000,001 rows"_s);
    // In a room of 4 by 4 pixels the shrinking ends at 6, although the text still overflows.
    EXPECT_EQ(QFontInfo(label.TextFont()).pixelSize(), 6);
}

} // namespace
