#include "qtprinting.h"
#include <core/errors.h>
#include <core/format.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct FormatCase
{
    const char *Name;
    const char16_t *Format;
    int Value;
    const char16_t *Expected;
};

class FormatText : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatText, GivesPrintfsText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(Format(c.Format, c.Value), QStringView(c.Expected));
}

// Write must stay within MaxLength() code units, whatever the value: the buffer here is exactly that
// long, so AddressSanitizer reports a write past it.
TEST_P(FormatText, WritesNoMoreThanMaxLength)
{
    const FormatCase &c = GetParam();
    const TIntFormat format(c.Format);
    std::vector<char16_t> buffer(size_t(format.MaxLength()));
    const qsizetype length = format.Write(c.Value, buffer.data());
    ASSERT_LE(length, format.MaxLength());
    EXPECT_EQ(QStringView(buffer.data(), length), QStringView(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatText,
    testing::Values(
        FormatCase{"LineZero", u"    %.6d", 0, u"    000000"},
        FormatCase{"LinePadded", u"    %.6d", 49'999, u"    049999"},
        FormatCase{"LineSixDigits", u"    %.6d", 999'999, u"    999999"},
        FormatCase{"LineSevenDigits", u"    %.6d", 1'000'000, u"    1000000"},
        FormatCase{"PlainZero", u"%d", 0, u"0"},
        FormatCase{"PlainNumber", u"%d", 1234567, u"1234567"},
        FormatCase{"NegativePaddedAfterSign", u"%.6d", -42, u"-000042"},
        FormatCase{"NegativeLongerThanPrecision", u"%.2d", -12345, u"-12345"},
        FormatCase{"IntMax", u"%d", INT_MAX, u"2147483647"},
        FormatCase{"IntMin", u"%d", INT_MIN, u"-2147483648"},
        FormatCase{"IntMinPadded", u"%.12d", INT_MIN, u"-002147483648"},
        FormatCase{"WidePrecision", u"%.64d", 7,
                   u"0000000000000000000000000000000000000000000000000000000000000007"},
        FormatCase{"PrefixAndSuffix", u"n = %.3d items", 5, u"n = 005 items"},
        FormatCase{"JapaneseAround", u"第%d行", 12, u"第12行"}),
    [](const testing::TestParamInfo<FormatCase> &info) { return info.param.Name; });

TEST(FormatErrors, RefusesFormatsWithoutExactlyOneIntegerField)
{
    const struct
    {
        const char *name;
        const char16_t *format;
    } cases[] = {
        {"empty", u""},
        {"no field", u"    000000"},
        {"percent alone", u"%"},
        {"percent at the end", u"line %"},
        {"string field", u"%s"},
        {"hexadecimal field", u"%x"},
        {"two fields", u"%d %d"},
        {"field then percent", u"%d%"},
        {"precision without type", u"%.6"},
        {"precision too large", u"%.65d"},
        {"precision of many digits", u"%.1000d"},
    };
    for (const auto &c : cases) {
        EXPECT_THROW(TIntFormat{QStringView(c.format)}, Exception) << c.name;
        EXPECT_THROW(Format(c.format, 1), Exception) << c.name;
    }
}

} // namespace
