#include <widgets/tspinedit.h>

#include <widgets/tapplication.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

// Characters that may be typed: digits, signs and the decimal separator. Anything else printable is refused.
bool IsAccepted(QChar c)
{
    return c.isDigit() || c == u'+' || c == u'-' || c == QLocale().decimalPoint().front();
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

private:
    static constexpr int kButtonsGive = 4; // of the style's 14-pixel-wide buttons
    static constexpr int kTextGains = 1; // of the gap between the frame and the text
};

// One such style for every entry, owned by the application, so that it outlives them all.
QStyle *NarrowButtonsStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TNarrowButtonsStyle(QStyleFactory::create(QApplication::style()->name()));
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
}

int TSpinEdit::Value() const
{
    const QString text = lineEdit()->text().trimmed();
    qsizetype at = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        at = 1;
    if (at == text.size())
        return FMinValue;
    // Count the value up while it stays within reach of the limits; beyond them only the sign matters.
    qint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < u'0' || c > u'9')
            return FMinValue;
        magnitude = std::min<qint64>(magnitude * 10 + (c.unicode() - u'0'), qint64(1) << 40);
    }
    const qint64 value = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(value, FMinValue, FMaxValue));
}

void TSpinEdit::SetValue(int value)
{
    lineEdit()->setText(QString::number(std::clamp(value, FMinValue, FMaxValue)));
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

QValidator::State TSpinEdit::validate(QString &input, int &) const
{
    return std::all_of(input.cbegin(), input.cend(), IsAccepted) ? QValidator::Acceptable : QValidator::Invalid;
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    const bool refusedText = !shortcut && !text.isEmpty() && text.front().isPrint()
                             && !std::all_of(text.cbegin(), text.cend(), IsAccepted);
    if (enter || refusedText) {
        event->accept();
        Application->Beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    SetValue(Value());
    QAbstractSpinBox::focusOutEvent(event);
}
