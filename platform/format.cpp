/*
 * Parses a format holding one %d or %.Nd, then writes integers through it as often as needed
 * without parsing again. The constructor splits the text into prefix, precision and suffix, or
 * throws; Write puts the digits between them. Write checks no bounds, so its buffer needs room for
 * MaxLength() code units, as the call operator provides.
 */
#include "format.h"

#include "errors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxDigits = 10; // digits of the largest 32-bit magnitude, 2147483648
constexpr int kMaxPrecision = 64;

[[noreturn]] void ThrowInvalid(QStringView format)
{
    throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

TIntFormat::TIntFormat(QStringView format)
{
    const qsizetype percent = format.indexOf(u'%');
    if (percent < 0)
        ThrowInvalid(format);
    qsizetype at = percent + 1;
    if (at < format.size() && format[at] == u'.') {
        ++at;
        const qsizetype digitsStart = at;
        // Three digits at most, so toInt cannot overflow; a fourth fails the 'd' check below.
        // "%.d" has none and is refused by toInt.
        while (at < format.size() && format[at].isDigit() && at - digitsStart < 3)
            ++at;
        bool ok = false;
        FPrecision = format.sliced(digitsStart, at - digitsStart).toInt(&ok);
        if (!ok || FPrecision > kMaxPrecision)
            ThrowInvalid(format);
    }
    if (at >= format.size() || format[at] != u'd')
        ThrowInvalid(format);
    FPrefix = format.first(percent).toString();
    FSuffix = format.sliced(at + 1).toString();
    // A second placeholder is refused, and so is "%%", as there is no escape for a percent sign.
    if (FSuffix.contains(u'%'))
        ThrowInvalid(format);
}

qsizetype TIntFormat::MaxLength() const
{
    // The 1 is for a minus sign, which the precision does not count.
    return FPrefix.size() + 1 + std::max(FPrecision, kMaxDigits) + FSuffix.size();
}

qsizetype TIntFormat::Write(int value, char16_t *out) const
{
    char16_t digits[kMaxDigits];
    // Negating as unsigned also works for the lowest int, whose magnitude 2147483648 does not fit
    // an int.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int count = 0;
    do {
        // Fills from the right, lowest digit first; the loop runs at least once, so 0 gives "0".
        digits[kMaxDigits - 1 - count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    char16_t *at = out;
    std::memcpy(at, FPrefix.utf16(), FPrefix.size() * sizeof(char16_t));
    at += FPrefix.size();
    if (value < 0)
        *at++ = u'-';
    // With precision 3, -7 has one digit and gets two zeros: "-007".
    for (int pad = FPrecision - count; pad > 0; --pad)
        *at++ = u'0';
    std::memcpy(at, digits + kMaxDigits - count, count * sizeof(char16_t));
    at += count;
    std::memcpy(at, FSuffix.utf16(), FSuffix.size() * sizeof(char16_t));
    at += FSuffix.size();
    return at - out;
}

QString TIntFormat::operator()(int value) const
{
    QString text(MaxLength(), Qt::Uninitialized);
    text.truncate(Write(value, reinterpret_cast<char16_t *>(text.data())));
    return text;
}

QString Format(QStringView format, int value)
{
    return TIntFormat(format)(value);
}
