// SPDX-License-Identifier: MIT
#pragma once

// The list box and the event pump that the filling code is tested against, without a window.

#include <core/errors.h>
#include <core/eventpump.h>
#include <core/listboxapi.h>
#include <core/tlistrows.h>
#include <core/tstringlist.h>
#include <fill/fillevents.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

/// A list box without a window, on the rows that the real one shows (TListRows), that also counts the
/// calls the fills make: rows are assigned only while redrawing is stopped. Its virtual rows are the data
/// list's lines, as the window answers them, and read empty once the data list is released.
class FakeListBox : public IListBox, public IListItems
{
public:
    explicit FakeListBox(const std::unique_ptr<TStringList> &dataList)
    {
        FRows.SetRowText([&dataList](int index) { return dataList ? dataList->Strings(index) : QString(); });
    }

    TListBoxStyle Style() const override { return FRows.Style(); }
    void SetStyle(TListBoxStyle style) override { FRows.SetStyle(style); }
    void SetCount(int count) override { FRows.SetCount(count, QStringLiteral("ListBox1")); }
    IListItems &Items() override { return *this; }
    qsizetype RowBytes() const override { return FRows.RowBytes(); }

    int Count() const override { return FRows.Count(); }
    QString Strings(int index) const override { return FRows.Strings(index); }
    void Clear() override { FRows.Clear(); }
    void BeginUpdate() override { ++UpdateDepth; }
    void EndUpdate() override { --UpdateDepth; }
    void Assign(const TStringList &lines) override
    {
        ++Assigns;
        EXPECT_GT(UpdateDepth, 0) << "rows copied while the list redraws itself";
        FRows.Assign(lines);
    }

    /// The rows of the standard style. A LineLimits on them makes the list refuse rows beyond a count,
    /// as when memory runs out; the rows before the refused one stay.
    const TTextStore &Rows() const { return FRows.LinesForTests(); }
    /// BeginUpdate calls less EndUpdate calls.
    int UpdateDepth = 0;
    /// Calls of Assign.
    int Assigns = 0;

private:
    TListRows FRows;
};

/// An event pump that counts its calls and runs OnCall, when set, at each one with the call's number,
/// counted from 1: the place where a test plays the window's events. None is counted off.
class FakePump : public TEventPump
{
public:
    FakePump()
    {
        ProcessMessagesForTests = [this] {
            ++Calls;
            if (OnCall)
                OnCall(Calls);
        };
    }

    int Calls = 0;
    std::function<void(int call)> OnCall;

protected:
    void AskToolkit() override {}
};

/// Fill events written down as words in the order they come: "started 11", "superseded",
/// "shown 11", "stopped", "failed".
class FakeFillEvents : public IFillEvents
{
public:
    void FillStarted(int lines) override { Events.push_back("started " + std::to_string(lines)); }
    void FillProgress(int made) override { LinesMade = made; }
    void FillSuperseded() override { Events.push_back("superseded"); }
    void FillShown(int rows, qsizetype) override { Events.push_back("shown " + std::to_string(rows)); }
    void FillStopped() override { Events.push_back("stopped"); }
    void FillFailed() override { Events.push_back("failed"); }

    std::vector<std::string> Events;
    int LinesMade = 0; ///< as the last progress told
};
