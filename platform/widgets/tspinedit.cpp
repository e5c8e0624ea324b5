// SPDX-License-Identifier: MIT
#include <widgets/tspinedit.h>

#include <widgets/beep.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// The ASCII character that `c` stands for in a number: a decimal digit of any script (full-width,
// Arabic-Indic, Devanagari, ...) as its digit, and a full-width form (U+FF01 to U+FF5E, such as "＋" and "－")
// as its ASCII twin. Any other character stays as it is.
char32_t AsAscii(char32_t c)
{
    if (QChar::isDigit(c)) // the decimal digits only, not superscripts or other numbers
        return U'0' + char32_t(QChar::digitValue(c));
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFF01 + U'!';
    return c;
}

// Whether `c` is the locale's one-character `mark` (its decimal point or its digit group separator), as
// typed or in its full-width form.
bool IsMark(char32_t c, const QString &mark)
{
    return mark.size() == 1 && (AsAscii(c) == mark.front().unicode() || c == mark.front().unicode());
}

// Whether `c` may be typed: digits, signs, the decimal point and the digit group separator. Anything else
// printable is refused.
bool IsAccepted(char32_t c)
{
    const char32_t ascii = AsAscii(c);
    const QLocale locale;
    return (ascii >= U'0' && ascii <= U'9') || ascii == U'+' || ascii == U'-' || IsMark(c, locale.decimalPoint())
           || IsMark(c, locale.groupSeparator());
}

bool AllAccepted(QStringView text)
{
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.cbegin(), characters.cend(), [](uint c) { return IsAccepted(c); });
}

// `text` with every character turned into ASCII by AsAscii. A position `at` in it moves along with its
// character, as a character that took two code units now takes one.
QString AsAsciiText(QStringView text, int *at = nullptr)
{
    QString ascii;
    ascii.reserve(text.size());
    const qsizetype cursor = at ? *at : 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const char32_t mapped = AsAscii(c);
        if (mapped == c) {
            ascii += text.sliced(i, pair ? 2 : 1);
        } else {
            ascii += QChar(mapped);
            if (pair && at && i < cursor)
                --*at;
        }
        i += pair ? 2 : 1;
    }
    return ascii;
}

// The application's style with narrower arrow buttons and a wider text field, so that the seven digits
// of 1000000 fit in an entry 73 pixels wide in the gothic faces that stand in for the window's font.
class TNarrowButtonsStyle : public QProxyStyle
{
public:
    explicit TNarrowButtonsStyle(QStyle *base)
        : QProxyStyle(base)
    {
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_SpinBox)
            return rect;
        switch (part) {
        case SC_SpinBoxEditField: return rect.adjusted(-kTextGains, 0, kButtonsGive, 0);
        case SC_SpinBoxUp:
        case SC_SpinBoxDown: return rect.adjusted(kButtonsGive, 0, 0, 0);
        default: return rect;
        }
    }

    // Styles that draw a step button's arrow as a primitive scale it to the button, and in an entry 21
    // pixels high with narrowed buttons some draw none at all. Here the arrow has the same size in every
    // style that asks for it: a triangle seven pixels wide and four high, in the button's text colour.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorSpinUp && element != PE_IndicatorSpinDown) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor colour = option->palette.color(group, QPalette::ButtonText);
        const QPoint centre = option->rect.center();
        const bool up = element == PE_IndicatorSpinUp;
        const int top = centre.y() - (kArrowHeight - 1) / 2;
        for (int row = 0; row < kArrowHeight; ++row) {
            const int half = up ? row : kArrowHeight - 1 - row;
            painter->fillRect(QRect(centre.x() - half, top + row, 2 * half + 1, 1), colour);
        }
    }

private:
    static constexpr int kArrowHeight = 4;
    static constexpr int kButtonsGive = 4; // of the style's 14-pixel-wide buttons
    static constexpr int kTextGains = 1; // of the gap between the frame and the text
};

// One such style for every entry on the application's style, owned by the application, so that it outlives
// them all; a new one when the application's style is another.
QStyle *NarrowButtonsStyle()
{
    static QPointer<QStyle> style;
    static QString styleBase;
    const QString base = QApplication::style()->name();
    if (!style || styleBase != base) {
        styleBase = base;
        style = new TNarrowButtonsStyle(QStyleFactory::create(base));
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TSpinEdit::TSpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setStyle(NarrowButtonsStyle());
    SetValue(FMinValue);
    // Text refused as a whole, as a paste, a drop or an input method's commit is, beeps as a refused key does.
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { Beep(); });
}

int TSpinEdit::Value() const
{
    const QString text = AsAsciiText(lineEdit()->text()).trimmed();
    qsizetype at = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        at = 1;
    if (at == text.size())
        return FMinValue;
    const QString group = QLocale().groupSeparator();
    const bool grouped = !group.isEmpty() && text.indexOf(group, at) >= 0;
    // Count the value up while it stays within reach of the limits; beyond them only the sign matters.
    // Digits written in groups ("1,000,000") read as the number they group: one to three digits, then
    // groups of three each after a separator.
    qint64 magnitude = 0;
    qsizetype digitsInGroup = 0;
    bool firstGroup = true;
    while (at < text.size()) {
        if (grouped && QStringView(text).sliced(at).startsWith(group)) {
            if (digitsInGroup == 0 || (!firstGroup && digitsInGroup != 3) || digitsInGroup > 3)
                return FMinValue;
            firstGroup = false;
            digitsInGroup = 0;
            at += group.size();
            continue;
        }
        const QChar c = text[at++];
        if (c < u'0' || c > u'9')
            return FMinValue;
        ++digitsInGroup;
        magnitude = std::min<qint64>(magnitude * 10 + (c.unicode() - u'0'), qint64(1) << 40);
    }
    if (grouped && (digitsInGroup != 3 || firstGroup))
        return FMinValue;
    const qint64 value = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(value, FMinValue, FMaxValue));
}

void TSpinEdit::SetValue(int value)
{
    // Setting the same text again would move the cursor and drop the selection, which a screen reader tells.
    const QString text = QString::number(std::clamp(value, FMinValue, FMaxValue));
    if (text != lineEdit()->text())
        lineEdit()->setText(text);
}

void TSpinEdit::SetMinValue(int value)
{
    FMinValue = value;
    FMaxValue = std::max(FMaxValue, value);
}

void TSpinEdit::SetMaxValue(int value)
{
    FMaxValue = value;
    FMinValue = std::min(FMinValue, value);
}

void TSpinEdit::stepBy(int steps)
{
    SetValue(int(std::clamp<qint64>(qint64(Value()) + qint64(steps) * FIncrement, FMinValue, FMaxValue)));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    const int value = Value();
    StepEnabled enabled = StepNone;
    if (value < FMaxValue)
        enabled |= StepUpEnabled;
    if (value > FMinValue)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State TSpinEdit::validate(QString &input, int &pos) const
{
    if (!AllAccepted(input)) {
        // A number copied from elsewhere often comes with white space or a line break around it, which
        // goes; white space within it is refused.
        const QString trimmed = input.trimmed();
        if (trimmed.isEmpty() || trimmed.size() == input.size() || !AllAccepted(trimmed))
            return QValidator::Invalid;
        qsizetype leading = 0;
        while (input[leading].isSpace())
            ++leading;
        pos = int(std::clamp<qsizetype>(pos - leading, 0, trimmed.size()));
        input = trimmed;
    }
    input = AsAsciiText(input, &pos);
    return QValidator::Acceptable;
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    const bool refusedText =
        !shortcut && !text.isEmpty() && QChar::isPrint(text.toUcs4().front()) && !AllAccepted(text);
    if (enter || refusedText) {
        event->accept();
        Beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    SetValue(Value());
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QAbstractSpinBox::focusOutEvent(event); // the selection stays, as it does for these
        return;
    }
    // The text is unselected only once the focus has gone on: a screen reader that still follows the
    // entry when the selection goes would say so before it says where the focus went.
    QFocusEvent keepingTheSelection(QEvent::FocusOut, Qt::PopupFocusReason);
    QAbstractSpinBox::focusOutEvent(&keepingTheSelection);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!hasFocus())
                lineEdit()->deselect();
        },
        Qt::QueuedConnection);
}
