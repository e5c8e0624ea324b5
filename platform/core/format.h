#pragma once

#include <QString>
#include <QStringView>

#include <string>

/// A format for one integer, as C's printf reads "%d" and "%.<precision>d", with literal text
/// before and after it. It is parsed once and can then be applied to many values cheaply.
class TIntFormat
{
public:
    /// Throws Exception when `format` does not hold exactly one "%d" or "%.<precision>d".
    explicit TIntFormat(QStringView format);

    /// The longest text that Write can produce, in UTF-16 code units.
    qsizetype MaxLength() const;

    /// Writes the text for `value` to `out`, which has room for MaxLength() code units, and returns its length.
    qsizetype Write(int value, char16_t *out) const;

    QString operator()(int value) const;

private:
    struct TParts;
    static TParts Parse(QStringView format);
    explicit TIntFormat(const TParts &parts);

    std::u16string FPrefix;
    std::u16string FSuffix;
    int FPrecision;
};

/// The text that `format` gives for `value`; see TIntFormat.
QString Format(QStringView format, int value);
