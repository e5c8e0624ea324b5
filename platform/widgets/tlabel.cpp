// SPDX-License-Identifier: MIT
#include <widgets/tlabel.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// No smaller than this, in pixels: below it the text could not be read anyway.
constexpr int kSmallestPixelSize = 6;

// Each line takes a full line spacing, so three lines at 15 pixels need 45; the widest line
// decides the width.
bool Fits(const QFont &font, const QStringList &lines, QSize room)
{
    const QFontMetrics metrics(font);
    return metrics.lineSpacing() * int(lines.size()) <= room.height()
           && std::all_of(lines.cbegin(), lines.cend(),
                          [&](const QString &line) { return metrics.horizontalAdvance(line) <= room.width(); });
}

} // namespace

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QFont TLabel::TextFont() const
{
    QFont font = this->font();
    const QStringList lines = text().split(u'\n');
    const QSize room = contentsRect().size();
    // Read from the resolved font, because a font set in points reports a pixelSize of -1.
    int size = QFontInfo(font).pixelSize();
    // A 14 pixel font that first fits at 12 is tried at 14, 13 and 12. One that fits at once stays
    // untouched, which paintEvent detects by comparing.
    while (!Fits(font, lines, room) && size > kSmallestPixelSize)
        font.setPixelSize(--size);
    return font;
}

// QLabel::setText is not virtual, so a call through a QLabel pointer raises no event here.
void TLabel::setText(const QString &text)
{
    if (text == this->text())
        return;
    QLabel::setText(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TLabel::paintEvent(QPaintEvent *event)
{
    const QFont font = TextFont();
    if (font == this->font()) {
        QLabel::paintEvent(event);
        return;
    }
    // The label's own drawing of plain text, in the smaller font.
    QPainter painter(this);
    // QLabel::paintEvent is skipped on this path, so the frame must be drawn here.
    drawFrame(&painter);
    painter.setFont(font);
    style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), text(), foregroundRole());
}
