#include <core/format.h>

#include <core/errors.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxDigits = 10; // digits of the largest 32-bit magnitude, 2147483648
constexpr int kMaxPrecision = 64;

constexpr unsigned kPowersOfTen[kMaxDigits] = {1,       10,       100,       1000,      10000,
                                               100000,  1000000,  10000000,  100000000, 1000000000};

// "00", "01", ..., "99", one after another.
constexpr auto kDigitPairs = [] {
    std::array<char16_t, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = char16_t(u'0' + i / 10);
        pairs[2 * i + 1] = char16_t(u'0' + i % 10);
    }
    return pairs;
}();

[[noreturn]] void ThrowInvalid(QStringView format)
{
    throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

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
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int digits = 1;
    while (digits < kMaxDigits && magnitude >= kPowersOfTen[digits])
        ++digits;
    // Written from the right, two digits at a time, then padded with zeros on the left.
    char16_t *const end = at + std::max(digits, FPrecision);
    char16_t *place = end;
    for (; magnitude >= 100; magnitude /= 100) {
        place -= 2;
        std::copy_n(kDigitPairs.data() + 2 * (magnitude % 100), 2, place);
    }
    if (magnitude >= 10) {
        place -= 2;
        std::copy_n(kDigitPairs.data() + 2 * magnitude, 2, place);
    } else {
        *--place = char16_t(u'0' + magnitude);
    }
    std::fill(at, place, u'0');
    return std::copy(FSuffix.cbegin(), FSuffix.cend(), end) - out;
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
