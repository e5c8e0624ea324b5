// SPDX-License-Identifier: MIT
#include "datalines.h"
#include "expectedlines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include <core/errors.h>
#include <core/textstore.h>
#include <core/tstringlist.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <type_traits>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QStringList LinesOf(const TStringList &list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines << list.Strings(i);
    return lines;
}

QStringList LinesOf(const TTextStore &store)
{
    QStringList lines;
    for (qsizetype i = 0; i < store.Count(); ++i)
        lines << store.Line(i).toString();
    return lines;
}

TEST(StringList, KeepsLinesInOrderWithDuplicatesAndEmptyLines)
{
    TStringList list;
    EXPECT_EQ(list.Count(), 0);
    for (const char16_t *line : {u"b", u"a", u"", u"b", u"", u"    000000"})
        AddLine(list, line);

    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(LinesOf(list), (QStringList{u"b"_s, u"a"_s, u""_s, u"b"_s, u""_s, u"    000000"_s}));
    EXPECT_EQ(list.Strings(1), QStringLiteral("a"));
}

TEST(StringList, ClearEmptiesAndTheListCanBeFilledAgain)
{
    TStringList list;
    AddLine(list, u"one");
    AddLine(list, u"two");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Lines().AllocatedBytes(), 0);
    AddLine(list, u"three");
    EXPECT_EQ(LinesOf(list), QStringList{u"three"_s});
}

TEST(StringList, RefusesAnIndexOutsideTheListWithTheIndexInTheMessage)
{
    TStringList list;
    AddLine(list, u"a");
    AddLine(list, u"b");
    for (const int index : {-1, 2, INT_MIN, INT_MAX}) {
        try {
            list.Strings(index);
            ADD_FAILURE() << "index " << index << " was not refused";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
    }
    TStringList empty;
    EXPECT_THROW(empty.Strings(0), EListError);
}

TEST(StringList, RunningOutOfMemoryLeavesTheListAsItWas)
{
    TStringList list;
    LineLimits limits;
    limits.Limit(list.Lines(), 2);
    AddLine(list, u"a");
    AddLine(list, u"b");
    try {
        AddLine(list, u"c");
        FAIL() << "the third line was taken";
    } catch (const EOutOfMemory &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Out of memory"));
    }
    EXPECT_EQ(LinesOf(list), (QStringList{u"a"_s, u"b"_s}));
}

// A data list of a million lines must cost little more than the text itself: its 10 or 11 Latin-1
// characters a byte each and a 4-byte end offset a line, plus what sits unused after growing.
TEST(StringList, AMillionLinesTakeAtMost15BytesALine)
{
    TStringList list;
    for (int i = 0; i <= 1'000'000; ++i)
        AddLine(list, ExpectedLine(i));
    const double bytesPerLine = double(list.Lines().AllocatedBytes()) / list.Count();
    std::cout << "data list of " << list.Count() << " lines: " << list.Lines().AllocatedBytes() << " bytes, "
              << bytesPerLine << " a line\n";
    RecordProperty("BytesPerLine", std::to_string(bytesPerLine));
    EXPECT_LE(bytesPerLine, 15.0);
    EXPECT_EQ(list.Strings(1'000'000), QStringLiteral("    1000000"));
}

TEST(TextStore, ReadsEmptyLinesAnywhere)
{
    TTextStore store;
    for (const char16_t *line : {u"", u"x", u"", u"", u"yz", u""})
        store.Append(line);
    EXPECT_EQ(LinesOf(store), (QStringList{u""_s, u"x"_s, u""_s, u""_s, u"yz"_s, u""_s}));
}

TEST(TextStore, AssignReplacesWithCopiesInTheMemoryTheyNeed)
{
    TTextStore source;
    for (int i = 0; i < 100'000; ++i)
        source.Append(QStringLiteral("line %1").arg(i));
    TTextStore copy;
    copy.Append(u"old");

    copy.Assign(source);
    source.Clear(); // the copy holds its own text

    ASSERT_EQ(copy.Count(), 100'000);
    EXPECT_EQ(copy.Line(0), u"line 0");
    EXPECT_EQ(copy.Line(99'999), u"line 99999");
    qsizetype characters = 0;
    for (qsizetype i = 0; i < copy.Count(); ++i)
        characters += copy.Line(i).size();
    const qsizetype needed = characters + copy.Count() * 4; // Latin-1: a byte a character
    EXPECT_GE(copy.AllocatedBytes(), needed);
    EXPECT_LE(copy.AllocatedBytes(), needed + 2 * sysconf(_SC_PAGESIZE)); // at most a page rounded up each

    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 100'000);
    copy.Assign(TTextStore());
    EXPECT_EQ(copy.Count(), 0);
}

TEST(TextStore, AssignRefusedPartWayKeepsTheLinesCopiedBefore)
{
    TTextStore source;
    for (const char16_t *line : {u"a", u"", u"c", u"d", u"e"})
        source.Append(line);
    TTextStore copy;
    LineLimits limits;
    limits.Limit(copy, 3);

    EXPECT_THROW(copy.Assign(source), std::bad_alloc);

    EXPECT_EQ(LinesOf(copy), (QStringList{u"a"_s, u""_s, u"c"_s}));
    EXPECT_EQ(LinesOf(source).size(), 5);
}

TEST(TextStore, ClearGivesTheMemoryBack)
{
    for (const int lines : {10, 1'000'000}) { // the heap, and mapped pages
        TTextStore store;
        for (int i = 0; i < lines; ++i)
            store.Append(u"    000000");
        EXPECT_GT(store.AllocatedBytes(), 0);
        store.Clear();
        EXPECT_EQ(store.Count(), 0);
        EXPECT_EQ(store.AllocatedBytes(), 0) << lines << " lines";
        store.Append(u"again");
        EXPECT_EQ(store.Line(0), u"again");
    }
}

// The padded appends read a fixed block past the line's end and store it whole: the lines must read back
// as they were given, and the store's end must not be written past, wherever its room runs out.
TEST(TextStore, PaddedAppendsKeepEachLineAsGiven)
{
    for (const bool latin1 : {true, false}) {
        SCOPED_TRACE(latin1 ? "Latin-1" : "UTF-16");
        std::vector<char16_t> block(size_t(TTextStore::kPadded), u'#');
        std::vector<char> bytes(size_t(TTextStore::kPadded), '#');
        TTextStore store;
        QStringList expected;
        for (int i = 0; i < 70'000; ++i) { // through several steps of growth, onto mapped pages
            const qsizetype length = i % (TTextStore::kPadded + 1);
            const QString line = QString::number(i).leftJustified(length, latin1 ? u'x' : u'\u4e00', true);
            if (latin1) {
                const QByteArray text = line.toLatin1();
                std::copy(text.cbegin(), text.cend(), bytes.begin());
                store.AppendLatin1Padded(bytes.data(), length);
            } else {
                std::copy(line.utf16(), line.utf16() + length, block.begin());
                store.AppendPadded(block.data(), length);
            }
            expected << line;
        }
        store.Append(QString(40, u'x')); // longer than the padded block
        expected << QString(40, u'x');
        EXPECT_EQ(LinesOf(store), expected);
    }
}

// Lines whose characters all fit Latin-1 take a byte a character, those that don't their UTF-16, mixed in
// any order and at any offset: each reads back exactly as it was given, through growth, onto mapped
// pages and copied, and the Latin-1 lines cost no more than a byte a character.
TEST(TextStore, MixedLatin1AndWiderLinesReadBackExactly)
{
    const QString kinds[] = {
        u""_s,
        u"a"_s, // odd: the next wide line begins past a byte of padding
        u"\u0100"_s, // the first character past Latin-1 ...
        u"\u00ff"_s, // ... and the last within it
        u"    000000"_s,
        u"caf\u00e9 \u00a0\u00bf"_s, // Latin-1 past ASCII
        u"\u4e00"_s,
        QString(QChar(0)) + u"nul"_s, // a zero character is text like any other
        QString(QChar(0xd800)) + u"lone"_s, // half a surrogate pair, kept as it came
        u"\U0001F600 surrogates"_s,
        u"\u30ea\u30b9\u30c8 %1"_s,
        u"0123456789abcdefXYZ"_s, // longer than a padded copy
    };
    TTextStore store;
    TStringList list;
    QStringList expected;
    for (int i = 0; i < 40'000; ++i) {
        const QString &kind = kinds[size_t(i) % std::size(kinds)];
        const QString line = kind.contains(u"%1") ? kind.arg(i) : kind;
        store.Append(line);
        AddLine(list, line);
        expected << line;
    }
    ASSERT_EQ(LinesOf(store), expected);
    ASSERT_EQ(LinesOf(list), expected);
    // Held as Latin-1 exactly where every character fits; UTF-16 where not, readable in place.
    for (qsizetype i = 0; i < store.Count(); ++i) {
        const bool fits =
            std::all_of(expected[i].cbegin(), expected[i].cend(), [](QChar c) { return c.unicode() < 0x100; });
        store.Line(i).visit([&](auto view) {
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                EXPECT_FALSE(fits) << "line " << i << " held wide";
                EXPECT_EQ(quintptr(view.data()) % alignof(char16_t), 0u) << "line " << i;
            } else {
                EXPECT_TRUE((std::is_same_v<decltype(view), QLatin1String>)) << "line " << i;
                EXPECT_TRUE(fits) << "line " << i << " held as Latin-1";
            }
        });
    }

    TTextStore copy;
    copy.Assign(store);
    EXPECT_EQ(LinesOf(copy), expected);
    TTextStore fromList;
    fromList.Assign(list.Lines());
    EXPECT_EQ(LinesOf(fromList), expected);

    TTextStore latin1Only;
    qsizetype characters = 0;
    for (int i = 0; i < 300'000; ++i) {
        const QString line = u"\u00e9t\u00e9 %1"_s.arg(i);
        latin1Only.Append(line);
        characters += line.size();
    }
    EXPECT_LE(latin1Only.AllocatedBytes(), (characters + latin1Only.Count() * 4) * 17 / 16 + 2 * sysconf(_SC_PAGESIZE));
}

// Reserving from N makes each buffer exactly as large as the lines need; when that much can't be had
// in one piece, the store grows as before and every line still arrives.
struct ReserveCase
{
    const char *name;
    qsizetype reservedLines;
    qsizetype reservedUnits;
    bool inOnePiece;
};

class TextStoreReserve : public testing::TestWithParam<ReserveCase>
{
};

TEST_P(TextStoreReserve, HoldsWhatItReservedOrGrows)
{
    const ReserveCase &c = GetParam();
    constexpr int kLines = 300'000; // both buffers end up mapped
    TTextStore store;
    store.Reserve(c.reservedLines, c.reservedUnits);
    for (int i = 0; i < kLines; ++i) {
        const QString line = ExpectedLine(i);
        store.AppendLatin1Padded(QString(line + QString(16, u' ')).toLatin1().constData(), 10);
    }
    ASSERT_EQ(store.Count(), kLines);
    EXPECT_EQ(store.Line(0), u"    000000");
    EXPECT_EQ(store.Line(kLines - 1), u"    299999");
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const qsizetype exact = kLines * 4 + kLines * 10 + TTextStore::kPadded;
    if (c.inOnePiece) {
        EXPECT_GE(store.AllocatedBytes(), exact);
        EXPECT_LE(store.AllocatedBytes(), exact + 2 * page);
    } else {
        EXPECT_LE(store.AllocatedBytes(), exact + exact / 8); // grown in steps of a sixteenth
    }
    store.Clear();
    EXPECT_EQ(store.AllocatedBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextStoreReserve,
    testing::Values(ReserveCase{"Exact", 300'000, 3'000'000, true}, ReserveCase{"NotReserved", 0, 0, false},
                    // More than the address space holds: the reservation fails, the store grows.
                    ReserveCase{"ReservationRefused", qsizetype(1) << 50, qsizetype(1) << 50, false}),
    [](const testing::TestParamInfo<ReserveCase> &info) { return info.param.name; });

// A store reserved for exactly its lines, as the data list is for a fill, is shared by an Assign instead
// of copied: on the heap and in mapped pages, the copy reads the very same text. Whatever either store
// does next, the other's lines stay as they were.
class TextStoreShared : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const int lines = GetParam();
        source.Reserve(lines, qsizetype(lines) * 10);
        for (int i = 0; i < lines; ++i)
            source.Append(ExpectedLine(i));
        copy.Append(u"old");
        copy.Assign(source);
        ASSERT_EQ(LinesOf(copy), LinesOf(source));
        ASSERT_EQ(copy.Line(0).data(), source.Line(0).data()) << "shared, not copied";
        EXPECT_EQ(copy.AllocatedBytes(), source.AllocatedBytes());
        before = LinesOf(source);
    }

    TTextStore source;
    TTextStore copy;
    QStringList before;
};

TEST_P(TextStoreShared, EachStoreChangesOnlyItself)
{
    source.Append(u"source's");
    copy.Append(u"copy's");
    EXPECT_EQ(LinesOf(source), before + QStringList{u"source's"_s});
    EXPECT_EQ(LinesOf(copy), before + QStringList{u"copy's"_s});

    TTextStore third;
    third.Assign(copy);
    copy.Clear();
    source.Clear();
    EXPECT_EQ(LinesOf(third), before + QStringList{u"copy's"_s});
}

TEST_P(TextStoreShared, LinesOutliveTheStoreSharedFrom)
{
    source.Clear();
    source.Append(u"new");
    EXPECT_EQ(LinesOf(copy), before);
    EXPECT_EQ(LinesOf(source), QStringList{u"new"_s});

    copy.Assign(source); // the old lines' last owner lets them go
    EXPECT_EQ(LinesOf(copy), QStringList{u"new"_s});
}

TEST_P(TextStoreShared, AssignOverTheSharedLinesCopiesNoneOfThemWrong)
{
    TTextStore other;
    for (int i = 0; i < 5'000; ++i)
        other.Append(QString::number(i));
    copy.Assign(other);
    EXPECT_EQ(LinesOf(copy), LinesOf(other));
    EXPECT_EQ(LinesOf(source), before);
    source.Assign(copy);
    copy.Assign(source);
    EXPECT_EQ(LinesOf(copy), LinesOf(other));
}

INSTANTIATE_TEST_SUITE_P(OnTheHeapAndMapped, TextStoreShared, testing::Values(1'000, 300'000));

} // namespace
