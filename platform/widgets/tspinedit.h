// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractSpinBox>

/// A number entry with arrow buttons. Its text is free while the user types; reading Value turns the
/// text into a number within MinValue to MaxValue, and leaving the entry shows that number. Digits of
/// any script and full-width signs, as an input method types them, turn into ASCII as they are typed,
/// pasted or committed. The locale's digit group separator may be typed, and white space around pasted
/// text goes. A paste must read as a number, or it is refused. Refused keys and refused pastes beep. Its
/// arrow buttons are narrower than the style's, to leave room for seven digits.
class TSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    // The names under which the toolkit's accessibility reads a spin box's value, range and step.
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minimum READ MinValue)
    Q_PROPERTY(int maximum READ MaxValue)
    Q_PROPERTY(int stepSize READ Increment)

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    /// The entry's text as a whole number, pulled into MinValue to MaxValue: a number above the maximum,
    /// however long, reads as the maximum, one below the minimum as the minimum, and text that is not
    /// a whole number as the minimum. Every script's decimal digits read as the digits they are, and digits
    /// grouped as the locale groups them ("1,000,000", "10,00,000" in Indian English, "1.000.000" in German,
    /// with "1 000 000" and "1'000'000" where the locale prints a space or an apostrophe of another width)
    /// as the number they group.
    int Value() const;
    /// Shows `value`, pulled into MinValue to MaxValue.
    void SetValue(int value);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value);
    /// The step of the arrow buttons and the Up and Down keys.
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }

    void stepBy(int steps) override;
    /// Refuses text with characters that may not be typed, and text arriving as a whole, as a paste does,
    /// that does not read as a number; turns digits and signs into ASCII.
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    /// Draws the keyboard focus mark along the entry's edges, over its text field too.
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    /// Whether `input`, the text as a change would leave it, puts in text that was not typed one character
    /// at a time: a paste, a drop, an input method's commit of several characters.
    bool ArrivesWhole(const QString &input) const;

    QString FShownText; // the text as shown before the change that validate judges
    bool FTyping = false; // while a key or an input method types one character
    int FMinValue = 0;
    int FMaxValue = 100;
    int FIncrement = 1;
};
