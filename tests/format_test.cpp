// SPDX-License-Identifier: MIT
#include "qtprinting.h"
#include <core/errors.h>
#include <core/format.h>

#include <gtest/gtest.h>

#include <QLatin1String>

#include <climits>
#include <vector>

namespace {

// Checks that TIntFormat turns an int into the text that printf would give, and that TIntCounter
// reaches the same text by stepping. Parameter tables feed the tests: each format case runs once
// through the Format helper and once into a bare buffer, while each counter case walks a range and
// takes Write's output as its reference. The last test covers formats that the constructor must
// refuse by throwing.
struct FormatCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    const char16_t *format;
    int value;
    const char16_t *expected;
};

class FormatText : public testing::TestWithParam<FormatCase>
{
};

// The text that `format` gives for `value`, written as the lines are.
QString Format(QStringView format, int value)
{
    const TIntFormat parsed(format);
    // Room for the longest text is made first and left unfilled; the truncate below cuts it to the
    // length that Write returns, so no unwritten unit is ever read.
    QString text(parsed.MaxLength(), Qt::Uninitialized);
    text.truncate(parsed.Write(value, reinterpret_cast<char16_t *>(text.data())));
    return text;
}

TEST_P(FormatText, GivesPrintfsText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(Format(c.format, c.value), QStringView(c.expected));
}

// Write must stay within MaxLength() code units, whatever the value: the buffer here is exactly that
// long, so AddressSanitizer reports a write past it.
TEST_P(FormatText, WritesNoMoreThanMaxLength)
{
    const FormatCase &c = GetParam();
    const TIntFormat format(c.format);
    std::vector<char16_t> buffer(size_t(format.MaxLength()));
    const qsizetype length = format.Write(c.value, buffer.data());
    // Fatal on purpose: with a greater length the view below would read past the buffer.
    ASSERT_LE(length, format.MaxLength());
    EXPECT_EQ(QStringView(buffer.data(), length), QStringView(c.expected));
}

// Precision counts digits, not the sign: INT_MIN has ten digits, so %.12d adds two zeros after the
// minus. It is a minimum only, so %.2d leaves -12345 whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatText,
    testing::Values(FormatCase{"LineZero", u"    %.6d", 0, u"    000000"},
                    FormatCase{"LinePadded", u"    %.6d", 49'999, u"    049999"},
                    FormatCase{"LineSixDigits", u"    %.6d", 999'999, u"    999999"},
                    FormatCase{"LineSevenDigits", u"    %.6d", 1'000'000, u"    1000000"},
                    FormatCase{"PlainZero", u"%d", 0, u"0"}, FormatCase{"PlainNumber", u"%d", 1234567, u"1234567"},
                    FormatCase{"NegativePaddedAfterSign", u"%.6d", -42, u"-000042"},
                    FormatCase{"NegativeLongerThanPrecision", u"%.2d", -12345, u"-12345"},
                    FormatCase{"IntMax", u"%d", INT_MAX, u"2147483647"},
                    FormatCase{"IntMin", u"%d", INT_MIN, u"-2147483648"},
                    FormatCase{"IntMinPadded", u"%.12d", INT_MIN, u"-002147483648"},
                    FormatCase{"WidePrecision", u"%.64d", 7,
                               u"0000000000000000000000000000000000000000000000000000000000000007"},
                    FormatCase{"PrefixAndSuffix", u"n = %.3d items", 5, u"n = 005 items"},
                    FormatCase{"JapaneseAround", u"第%d行", 12, u"第12行"}),
    [](const testing::TestParamInfo<FormatCase> &info) { return info.param.name; });

// The counter must give Write's text for every value it passes, above all where a carry runs through
// every digit and the text grows by one; and its padded read past the text must stay in its buffer.
struct CounterCase
{
    const char *name;
    const char16_t *format;
    int first;
    // Included in the walk, and must not be below first, as the loop ends only on meeting it.
    int last;
};

class FormatCounter : public testing::TestWithParam<CounterCase>
{
};

TEST_P(FormatCounter, CountsUpToWritesTextForEveryValue)
{
    const CounterCase &c = GetParam();
    const TIntFormat format(c.format);
    TIntCounter counter(format, c.first);
    ASSERT_TRUE(format.IsLatin1());
    TLatin1IntCounter latin1(format, c.first); // the same texts, a byte a character
    std::vector<char16_t> expected(size_t(format.MaxLength()));
    qsizetype total = 0;
    for (int value = c.first;; counter.Next(), latin1.Next(), ++value) {
        ASSERT_EQ(counter.Value(), value);
        const qsizetype length = format.Write(value, expected.data());
        ASSERT_EQ(QStringView(counter.Text(), counter.Length()), QStringView(expected.data(), length)) << value;
        ASSERT_GE(counter.ReadableForTests(), counter.Length() + 16);
        ASSERT_EQ(latin1.Value(), value);
        ASSERT_EQ(QLatin1String(latin1.Text(), latin1.Length()), QStringView(expected.data(), length)) << value;
        ASSERT_GE(latin1.ReadableForTests(), latin1.Length() + 16);
        total += length;
        if (value == c.last)
            break;
    }
    EXPECT_EQ(format.TotalLength(c.first, c.last), total);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatCounter,
                         testing::Values(CounterCase{"LinesFromZero", u"    %.6d", 0, 12'345},
                                         CounterCase{"LinesIntoSevenDigits", u"    %.6d", 999'990, 1'000'010},
                                         CounterCase{"PlainThroughEveryWidth", u"%d", 0, 100'001},
                                         CounterCase{"SuffixMovesRight", u"n = %.2d items", 95, 1'005},
                                         CounterCase{"UpToIntMax", u"%d", INT_MAX - 3, INT_MAX},
                                         CounterCase{"IntoTenDigits", u"%d", 999'999'998, 1'000'000'001}),
                         [](const testing::TestParamInfo<CounterCase> &info) { return info.param.name; });

// Whether a format's texts fit a byte a character decides how its lines are stored: only its literal
// text can fall outside Latin-1, the digits and the sign never do.
TEST(FormatLatin1, TellsWhetherEveryTextFitsLatin1)
{
    const struct
    {
        const char16_t *format;
        bool latin1;
    } cases[] = {{u"    %.6d", true},  {u"%d", true},      {u"caf\u00e9 %d \u00ff", true},
                 {u"%d\u0100", false}, {u"第%d行", false}, {u"\U0001F600%d", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TIntFormat(QStringView(c.format)).IsLatin1(), c.latin1)
            << QStringView(c.format).toString().toStdString();
}

TEST(FormatErrors, RefusesFormatsWithoutExactlyOneIntegerField)
{
    // The precision limit is tested from both sides: %.64d is accepted in the cases above, %.65d
    // is refused here.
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
        // Format builds its TIntFormat first, so the exception leaves before any text is
        // allocated.
        EXPECT_THROW(Format(c.format, 1), Exception) << c.name;
    }
}

} // namespace
