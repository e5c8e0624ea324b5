// SPDX-License-Identifier: MIT
// Fills at the sizes where the stores change how they hold their memory: a buffer below 1 MiB lives on
// the C heap, one of 1 MiB or more is mapped pages of its own; the data list reserves its buffers from N
// in one piece, and the standard list shares them, until the next fill lets them go, which keeps them
// for the fill after it. A user can type any of these sizes, since the entry doesn't round to its step. Each size goes through
// fills, refills and clears, which free every buffer again: freed the wrong way, one of them crashes
// or corrupts the heap (the sanitizer build reports it at once).

#include "addressspace.h"
#include "expectedlines.h"
#include "widgettest.h"
#include <app/unit1.h>
#include <core/podbuffer.h>
#include <widgets/tapplication.h>

#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// What a buffer of `bytes` holds: exactly that on the heap, whole pages once it is mapped.
qsizetype Held(qsizetype bytes)
{
    if (size_t(bytes) < PodMemory::kMappedFrom)
        return bytes;
    const qsizetype page = sysconf(_SC_PAGESIZE);
    return (bytes + page - 1) / page * page;
}

constexpr qsizetype kMiB = qsizetype(PodMemory::kMappedFrom);
// The line ends take 4 bytes a line, the text 10 bytes a line below a million (a byte a character), and
// the data list's text 16 bytes more for the padded copy of its last line.
constexpr int kEndsSwitch = int(kMiB / 4) - 1; // N + 1 = 262,144 lines: line ends of exactly 1 MiB
constexpr int kDataTextSwitch = int((kMiB - 16 + 9) / 10) - 1; // the first N whose data text is mapped

qsizetype DataListBytes(int n)
{
    return Held(qsizetype(n + 1) * 10 + 16) + Held(qsizetype(n + 1) * 4);
}

struct SwitchCase
{
    const char *name;
    int n;
};

class MemorySwitch : public testing::TestWithParam<SwitchCase>
{
protected:
    void SetUp() override
    {
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.SpinEdit1->SetValue(GetParam().n);
        ASSERT_EQ(form.SpinEdit1->Value(), GetParam().n);
    }

    // Every row of the list, or of the data list, read back against the line it must be.
    void ExpectLines(const std::function<QString(int)> &line, int count, const char *what)
    {
        int wrong = 0;
        for (int i = 0; i < count; ++i)
            if (line(i) != ExpectedLine(i) && ++wrong <= 3)
                ADD_FAILURE() << what << " line " << i << " reads '" << line(i).toStdString() << "'";
        EXPECT_EQ(wrong, 0) << what;
    }

    void ExpectStandard(int n)
    {
        ASSERT_EQ(form.ListBox1->Items().Count(), n + 1);
        ExpectLines([this](int i) { return form.ListBox1->Items().Strings(i); }, n + 1, "list");
        EXPECT_EQ(form.ListBox1->Items().RowBytes(), DataListBytes(n)) << "the list shares the data list's buffers";
        ExpectDataList(n);
    }

    void ExpectVirtual(int n)
    {
        ASSERT_EQ(form.ListBox1->Items().Count(), n + 1);
        EXPECT_EQ(form.ListBox1->Items().Strings(n), ExpectedLine(n));
        EXPECT_EQ(form.ListBox1->Items().RowBytes(), 0) << "the standard rows' memory is given back";
        ExpectDataList(n);
    }

    void ExpectDataList(int n)
    {
        const TStringList *lines = form.TextDataList();
        ASSERT_EQ(lines->Count(), n + 1);
        ExpectLines([lines](int i) { return lines->Strings(i); }, n + 1, "data list");
        EXPECT_EQ(lines->Lines().AllocatedBytes(), DataListBytes(n)) << "reserved from N in one piece";
    }

    QStringList messages;
    ShownMessages shown{messages};
    TForm1 form;
};

TEST_P(MemorySwitch, FillRefillAndClearKeepEveryLineAndHoldExactlyWhatTheyNeed)
{
    const int n = GetParam().n;
    form.Button1->click();
    ExpectStandard(n);
    form.Button1->click(); // the list lets go of its rows, and the new lines go into the same pages
    ExpectStandard(n);
    form.Button2->click(); // the list lets go of its rows
    ExpectVirtual(n);
    form.Button2->click();
    ExpectVirtual(n);
    form.Button1->click();
    ExpectStandard(n);

    bool canClose = true;
    form.FormCloseQuery(&form, canClose); // the data list is released
    EXPECT_EQ(form.TextDataList(), nullptr);
    form.ListBox1->Items().SetStyle(lbVirtual); // and the list its rows
    EXPECT_EQ(form.ListBox1->Items().RowBytes(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AroundEachSwitch, MemorySwitch,
                         testing::Values(SwitchCase{"DataTextOnTheHeap", kDataTextSwitch - 1},
                                         SwitchCase{"DataTextFirstMapped", kDataTextSwitch},
                                         SwitchCase{"DataTextMappedOneMore", kDataTextSwitch + 1},
                                         SwitchCase{"LineEndsJustBelow1MiB", kEndsSwitch - 1},
                                         SwitchCase{"LineEndsExactly1MiB", kEndsSwitch},
                                         SwitchCase{"LineEndsJustAbove1MiB", kEndsSwitch + 1}),
                         [](const testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

// Fills again and again, of one size or of two in turn, each of whose buffers is kept for the next
// fill or given back: the process's memory levels off once the first fills have made what is kept, so
// a block that no owner frees, or the unused tail of a kept block that is not cut when a shorter fill
// takes it, shows as memory that grows with every round.
struct RepeatCase
{
    const char *name;
    std::vector<int> sizes; // one round of fills, in turn
    int button; // 1: lbStandard, 2: lbVirtual
    friend void PrintTo(const RepeatCase &repeat, std::ostream *out) { *out << repeat.name; }
};

class RepeatedFills : public testing::TestWithParam<RepeatCase>
{
};

TEST_P(RepeatedFills, HoldNoMoreMemoryRoundAfterRound)
{
    constexpr int kRounds = 10, kSettled = 2;
    // The heap's own ups and downs, and a thread that starts after the rounds have settled (a page helper
    // or the toolkit's painting thread, late on a busy machine), whose stack is 8 MiB. The faults this
    // guards against add a whole block of lines at every round, 23 MiB or more.
    constexpr long long kMargin = 32 << 20;
    QStringList messages;
    const ShownMessages catching(messages);
    TForm1 form;
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    long long settled = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const int n : GetParam().sizes) {
            form.SpinEdit1->SetValue(n);
            (GetParam().button == 1 ? form.Button1 : form.Button2)->click();
            ASSERT_EQ(form.ListBox1->Items().Count(), n + 1);
        }
        const long long now = UsableMappedBytes();
        if (round + 1 == kSettled) {
            settled = now;
        } else if (round + 1 > kSettled) {
            EXPECT_LE(now, settled + kMargin)
                << "round " << round << ": " << ((now - settled) >> 20) << " MiB more than after round " << kSettled;
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(OfOneSizeOrTwo, RepeatedFills,
                         testing::Values(RepeatCase{"StandardMillion", {1000000}, 1},
                                         RepeatCase{"StandardMillionThenLess", {1000000, 300000}, 1},
                                         RepeatCase{"VirtualMillionThenLess", {1000000, 300000}, 2}),
                         [](const testing::TestParamInfo<RepeatCase> &info) { return std::string(info.param.name); });

} // namespace
