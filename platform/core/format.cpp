// SPDX-License-Identifier: MIT
#include <core/format.h>

#include <core/errors.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Turns integers into text for formats with a single integer placeholder. The format is parsed
// once into prefix, suffix and precision; after that a value is either written from scratch, two
// digits at a time, or reached by counting up the digits of the text before it. The counter starts
// from a written text and relies on the digits lying between prefix and suffix, with no sign.
// Total lengths are computed without writing anything, so that storage can be reserved beforehand.
constexpr int kMaxDigits = 10; // digits of the largest 32-bit magnitude, 2147483648
constexpr int kMaxPrecision = 64;

constexpr unsigned kPowersOfTen[kMaxDigits] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};

// "00", "01", ..., "99", one after another.
constexpr auto kDigitPairs = [] {
    std::array<char16_t, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * size_t(i)] = char16_t(u'0' + i / 10);
        pairs[2 * size_t(i) + 1] = char16_t(u'0' + i % 10);
    }
    return pairs;
}();

[[noreturn]] void ThrowInvalid(QStringView format)
{
    throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

// The views point into the caller's format and last only while the constructor runs, which copies
// them into strings.
struct TIntFormat::TParts
{
    QStringView Prefix;
    QStringView Suffix;
    int Precision = 1;
};

TIntFormat::TParts TIntFormat::Parse(QStringView format)
{
    const qsizetype percent = format.indexOf(u'%');
    if (percent < 0)
        ThrowInvalid(format);
    int precision = 1;
    qsizetype at = percent + 1;
    if (at < format.size() && format[at] == u'.') {
        const qsizetype digitsStart = ++at;
        // At most three digits are taken, so in "%.1000d" the last zero stands where the d is
        // expected and the format is refused. "%.d" is refused too, as toInt fails on no digits.
        while (at < format.size() && format[at].isDigit() && at - digitsStart < 3)
            ++at;
        bool ok = false;
        precision = format.sliced(digitsStart, at - digitsStart).toInt(&ok);
        if (!ok || precision > kMaxPrecision)
            ThrowInvalid(format);
    }
    if (at >= format.size() || format[at] != u'd' || format.sliced(at + 1).contains(u'%'))
        ThrowInvalid(format);
    return {format.first(percent), format.sliced(at + 1), precision};
}

TIntFormat::TIntFormat(QStringView format)
    : TIntFormat(Parse(format))
{
}

TIntFormat::TIntFormat(const TParts &parts)
    : FPrefix(parts.Prefix.utf16(), parts.Prefix.utf16() + parts.Prefix.size())
    , FSuffix(parts.Suffix.utf16(), parts.Suffix.utf16() + parts.Suffix.size())
    , FPrecision(parts.Precision)
{
}

qsizetype TIntFormat::MaxLength() const
{
    return qsizetype(FPrefix.size()) + 1 + std::max(FPrecision, kMaxDigits) + qsizetype(FSuffix.size());
}

qsizetype TIntFormat::Write(int value, char16_t *out) const
{
    char16_t *at = std::copy(FPrefix.cbegin(), FPrefix.cend(), out);
    if (value < 0)
        *at++ = u'-';
    // Negated as unsigned, because the smallest int has no positive counterpart: -2147483648 gives
    // 2147483648.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int digits = 1;
    while (digits < kMaxDigits && magnitude >= kPowersOfTen[digits])
        ++digits;
    // Written from the right, two digits at a time, then padded with zeros on the left.
    char16_t *const end = at + std::max(digits, FPrecision);
    char16_t *place = end;
    // With precision 6, 12345 writes "45", then "23", then the single digit 1; the fill below adds
    // one zero, giving "012345".
    for (; magnitude >= 100; magnitude /= 100) {
        place -= 2;
        std::copy_n(kDigitPairs.data() + 2 * size_t(magnitude % 100), 2, place);
    }
    if (magnitude >= 10) {
        place -= 2;
        std::copy_n(kDigitPairs.data() + 2 * size_t(magnitude), 2, place);
    } else {
        *--place = char16_t(u'0' + magnitude);
    }
    std::fill(at, place, u'0');
    return std::copy(FSuffix.cbegin(), FSuffix.cend(), end) - out;
}

qsizetype TIntFormat::TotalLength(int first, int last) const
{
    if (first < 0 || last < first)
        return 0;
    const qsizetype fixed = qsizetype(FPrefix.size()) + qsizetype(FSuffix.size());
    qsizetype total = 0;
    // Values with the same number of digits have texts of the same length.
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        const long long low = digits == 1 ? 0 : kPowersOfTen[digits - 1];
        const long long high = digits == kMaxDigits ? std::numeric_limits<int>::max() : kPowersOfTen[digits] - 1;
        const long long from = std::max<long long>(low, first), to = std::min<long long>(high, last);
        // With a prefix of four, no suffix and precision 6, the values 0 to 1000000 take 1000000
        // texts of 10 units and one of 11, together 10000011.
        if (from <= to)
            total += qsizetype(to - from + 1) * (fixed + std::max(digits, FPrecision));
    }
    return total;
}

bool TIntFormat::IsLatin1() const
{
    const auto fits = [](char16_t c) { return c < 0x100; };
    return std::all_of(FPrefix.cbegin(), FPrefix.cend(), fits) && std::all_of(FSuffix.cbegin(), FSuffix.cend(), fits);
}

template <class Char>
TBasicIntCounter<Char>::TBasicIntCounter(const TIntFormat &format, int first)
    : FValue(first)
{
    Q_ASSERT(first >= 0);
    Q_ASSERT(sizeof(Char) == sizeof(char16_t) || format.IsLatin1());
    // Room for the longest text, one more digit, and a padded read past it.
    std::u16string text(size_t(format.MaxLength() + 1 + 16), u' ');
    FLength = format.Write(first, text.data());
    FText.assign(text.cbegin(), text.cend()); // Latin-1 narrows to its bytes
    // The digits include the padding zeros, so "000099" becomes "000100" in place, and Widen is
    // needed only after a text of nines such as "999999".
    FDigitsBegin = qsizetype(format.FPrefix.size());
    FDigitsEnd = FLength - qsizetype(format.FSuffix.size());
}

template <class Char>
void TBasicIntCounter<Char>::Widen()
{
    Char *const text = FText.data();
    // Copied from the back because the two ranges overlap. After "999999" the digits are already
    // "000000"; a zero added at their end and a one put over the first make "1000000".
    std::copy_backward(text + FDigitsEnd, text + FLength, text + FLength + 1);
    text[FDigitsEnd] = Char('0');
    text[FDigitsBegin] = Char('1');
    ++FDigitsEnd;
    ++FLength;
}

// The templates are defined in this file, so both character types must be instantiated here for
// other files to link.
template class TBasicIntCounter<char16_t>;
template class TBasicIntCounter<char>;
