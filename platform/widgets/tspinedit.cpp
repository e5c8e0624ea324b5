// SPDX-License-Identifier: MIT
#include <widgets/tspinedit.h>

#include <widgets/beep.h>
#include <widgets/focusmark.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <optional>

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

// What people type for a group separator that the locale prints as a character no keyboard has: any
// space for another (French prints a narrow no-break space, people type a space or a no-break one), and
// the straight apostrophe for the typographic one (Swiss German).
constexpr char32_t kSpaces[] = {U' ', U'\u00A0', U'\u2009', U'\u202F'};
constexpr char32_t kApostrophes[] = {U'\'', U'\u2019'};

template <std::size_t N>
bool AmongEquivalents(char32_t c, char32_t separator, const char32_t (&equivalents)[N])
{
    const auto end = equivalents + N;
    return std::find(equivalents, end, separator) != end && std::find(equivalents, end, c) != end;
}

// Whether `c` stands for the locale's digit group separator: the separator itself, its full-width form,
// or what people type for it.
bool IsGroupMark(char32_t c, const QLocale &locale)
{
    const QString separator = locale.groupSeparator();
    if (IsMark(c, separator))
        return true;
    if (separator.size() != 1)
        return false;
    const char32_t own = separator.front().unicode();
    return AmongEquivalents(c, own, kSpaces) || AmongEquivalents(c, own, kApostrophes);
}

// Whether `c` may be typed: digits, signs, the decimal point and the digit group separator. Anything else
// printable is refused.
bool IsAccepted(char32_t c)
{
    const char32_t ascii = AsAscii(c);
    const QLocale locale;
    return (ascii >= U'0' && ascii <= U'9') || ascii == U'+' || ascii == U'-' || IsMark(c, locale.decimalPoint())
           || IsGroupMark(c, locale);
}

bool AllAccepted(QStringView text)
{
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.cbegin(), characters.cend(), [](uint c) { return IsAccepted(c); });
}

// Where the locale puts its group separators in a whole number of `digits` digits, each as the count of
// digits to its right; taken from the locale's own writing of such a number, so that every grouping it
// prints (Indian groups of two above the thousands, no separator in a short number) is the one read.
// Numbers too long for the locale to print have none.
QList<qsizetype> GroupPositions(const QLocale &locale, qsizetype digits)
{
    if (digits > 20) // beyond the 64-bit numbers the locale writes
        return {};
    qulonglong number = 1;
    for (qsizetype i = 1; i < digits; ++i)
        number *= 10;
    // As the locale groups when grouping is not turned off, as it is for the C locale's output.
    QLocale grouping = locale;
    grouping.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString written = grouping.toString(number);
    QList<qsizetype> positions;
    qsizetype right = digits;
    for (const QChar c : written) {
        if (c.isDigit())
            --right;
        else if (positions.isEmpty() || positions.back() != right)
            positions.append(right);
    }
    return positions;
}

// The whole number that `text` (in ASCII digits and signs) writes: plain digits, or digits grouped
// exactly as the locale groups a number of as many digits. Its magnitude is held within reach of the
// limits: beyond them, only the sign matters. Nothing for text that is not such a number.
std::optional<qint64> ReadNumber(QStringView text)
{
    qsizetype at = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        at = 1;
    const QLocale locale;
    qint64 magnitude = 0;
    qsizetype digits = 0;
    QList<qsizetype> separators; // each as the count of digits to its left
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c >= u'0' && c <= u'9') {
            ++digits;
            magnitude = std::min<qint64>(magnitude * 10 + (c.unicode() - u'0'), qint64(1) << 40);
        } else if (IsGroupMark(c.unicode(), locale) && (separators.isEmpty() || separators.back() != digits)) {
            separators.append(digits);
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (!separators.isEmpty()) {
        QList<qsizetype> fromRight;
        for (const qsizetype left : separators)
            fromRight.append(digits - left);
        if (fromRight != GroupPositions(locale, digits))
            return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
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

// The entry's focus mark: a band along its edges, over the style's frame and the text field's margins.
constexpr TFocusMarkShape kFocusMark{2, 2, true};

void DrawEntryFocusMark(QPainter &painter, const QAbstractSpinBox &entry, const QPoint &at)
{
    DrawFocusMark(painter, entry.rect().translated(at), entry.palette().base().color(), kFocusMark);
}

// The text field covers most of the entry, its frame's inner edge too: once the field has painted, this
// paints the part of the entry's focus mark that crosses it.
class TFieldFocusMark : public QObject
{
public:
    explicit TFieldFocusMark(QAbstractSpinBox *entry)
        : QObject(entry)
        , FEntry(entry)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !FEntry->hasFocus() || !watched->isWidgetType())
            return false;
        auto *field = static_cast<QWidget *>(watched);
        static_cast<QObject *>(field)->event(event); // the field paints itself first (QObject::event is public)
        QPainter painter(field);
        DrawEntryFocusMark(painter, *FEntry, -field->pos());
        return true;
    }

private:
    QAbstractSpinBox *FEntry;
};

} // namespace

TSpinEdit::TSpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setStyle(NarrowButtonsStyle());
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) { FShownText = text; });
    SetValue(FMinValue);
    // Text refused as a whole, as a paste, a drop or an input method's commit is, beeps as a refused key does.
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { Beep(); });
    lineEdit()->installEventFilter(new TFieldFocusMark(this));
}

int TSpinEdit::Value() const
{
    const std::optional<qint64> value = ReadNumber(AsAsciiText(lineEdit()->text()).trimmed());
    return value ? int(std::clamp<qint64>(*value, FMinValue, FMaxValue)) : FMinValue;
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
    const bool whole = ArrivesWhole(input);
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
    // Text that arrives as a whole (a paste, a drop, an input method's commit) must read as a number,
    // or it would silently read as the minimum; typing one key at a time is free until Value is read.
    if (whole && !ReadNumber(QStringView(input).trimmed()))
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

bool TSpinEdit::ArrivesWhole(const QString &input) const
{
    // More than one character at once, or one that no key or input method typed (a paste of one).
    // What the change put in: the new text less what it shares with the shown text at either end.
    const qsizetype shared = std::min(input.size(), FShownText.size());
    qsizetype head = 0;
    while (head < shared && input[head] == FShownText[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shared - head && input[input.size() - 1 - tail] == FShownText[FShownText.size() - 1 - tail])
        ++tail;
    const QStringView added = QStringView(input).sliced(head, input.size() - head - tail);
    const qsizetype characters = added.toUcs4().size();
    return characters > 1 || (characters == 1 && !FTyping);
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
    // A key that types one character is typing; any other that puts text in (a paste's shortcut) is not.
    const QScopedValueRollback typing(FTyping, !shortcut && text.toUcs4().size() == 1);
    QAbstractSpinBox::keyPressEvent(event);
}

bool TSpinEdit::event(QEvent *event)
{
    // An input method's text comes to the entry, which hands it to its text field: an input method that
    // commits one character at a time types, as keys do.
    if (event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<const QInputMethodEvent *>(event);
        const QScopedValueRollback typing(FTyping, input->commitString().toUcs4().size() <= 1);
        return QAbstractSpinBox::event(event);
    }
    return QAbstractSpinBox::event(event);
}

void TSpinEdit::paintEvent(QPaintEvent *event)
{
    QAbstractSpinBox::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    DrawEntryFocusMark(painter, *this, QPoint());
}

void TSpinEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    update(); // the mark, over the frame and the text field alike
    lineEdit()->update();
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    SetValue(Value());
    update(); // the focus mark goes, over the frame and the text field alike
    lineEdit()->update();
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
