#include "expectedlines.h"
#include "linelimits.h"
#include "qtprinting.h"
#include <core/errors.h>
#include <core/textstore.h>
#include <core/tstringlist.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <iostream>
#include <unistd.h>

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
        list.Add(line);

    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(LinesOf(list), (QStringList{u"b"_s, u"a"_s, u""_s, u"b"_s, u""_s, u"    000000"_s}));
    EXPECT_EQ(list[1], QStringLiteral("a"));
}

TEST(StringList, ClearEmptiesAndTheListCanBeFilledAgain)
{
    TStringList list;
    list.Add(u"one");
    list.Add(u"two");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Lines().AllocatedBytes(), 0);
    list.Add(u"three");
    EXPECT_EQ(LinesOf(list), QStringList{u"three"_s});
}

TEST(StringList, RefusesAnIndexOutsideTheListWithTheIndexInTheMessage)
{
    TStringList list;
    list.Add(u"a");
    list.Add(u"b");
    for (const int index : {-1, 2, INT_MIN, INT_MAX}) {
        try {
            list.Strings(index);
            ADD_FAILURE() << "index " << index << " was not refused";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index));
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
    list.Add(u"a");
    list.Add(u"b");
    try {
        list.Add(u"c");
        FAIL() << "the third line was taken";
    } catch (const EOutOfMemory &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("メモリが不足しています"));
    }
    EXPECT_EQ(LinesOf(list), (QStringList{u"a"_s, u"b"_s}));
}

// A data list of a million lines must cost little more than the text itself: 20 bytes of UTF-16 and
// a 4-byte end offset a line, plus what sits unused after growing.
TEST(StringList, AMillionLinesTakeAtMost26BytesALine)
{
    TStringList list;
    for (int i = 0; i <= 1'000'000; ++i)
        list.Add(ExpectedLine(i));
    const double bytesPerLine = double(list.Lines().AllocatedBytes()) / list.Count();
    std::cout << "data list of " << list.Count() << " lines: " << list.Lines().AllocatedBytes() << " bytes, "
              << bytesPerLine << " a line\n";
    RecordProperty("BytesPerLine", std::to_string(bytesPerLine));
    EXPECT_LE(bytesPerLine, 26.0);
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
    const qsizetype needed = characters * 2 + copy.Count() * 4;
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

} // namespace
