// SPDX-License-Identifier: MIT
#pragma once

// The list box and the event pump that the filling code is tested against, without a window.

#include <core/errors.h>
#include <core/eventpump.h>
#include <core/listboxapi.h>
#include <core/textstore.h>
#include <core/tstringlist.h>
#include <fill/fillevents.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

/// A list box that keeps what it is told, with the rules the fills rely on: changing the style drops the
/// rows, the count can only be set in the virtual style, and rows can only be assigned in the standard
/// one, while redrawing is stopped. Its virtual rows are the data list's lines, as the window answers
/// them, and read empty once the data list is released.
class FakeListBox : public IListBox, public IListItems
{
public:
    explicit FakeListBox(const std::unique_ptr<TStringList> &dataList)
        : FDataList(dataList)
    {
    }

    TListBoxStyle Style() const override { return FStyle; }
    void SetStyle(TListBoxStyle style) override
    {
        if (style != FStyle) {
            FStyle = style;
            Clear();
        }
    }
    void SetCount(int count) override
    {
        if (FStyle != lbVirtual)
            throw EListError(ErrorText::CountNeedsVirtualStyle(QStringLiteral("ListBox1")));
        FCount = count;
    }
    IListItems &Items() override { return *this; }
    qsizetype RowBytes() const override { return Rows.AllocatedBytes(); }

    int Count() const override { return FStyle == lbVirtual ? FCount : int(Rows.Count()); }
    QString Strings(int index) const override
    {
        if (index < 0 || index >= Count())
            throw EListError(ErrorText::ListIndexOutOfBounds(index));
        if (FStyle == lbStandard)
            return Rows.Line(index).toString();
        return FDataList ? FDataList->Strings(index) : QString();
    }
    void Clear() override
    {
        Rows.Clear();
        FCount = 0;
    }
    void BeginUpdate() override { ++UpdateDepth; }
    void EndUpdate() override { --UpdateDepth; }
    void Assign(const TStringList &lines) override
    {
        ++Assigns;
        EXPECT_GT(UpdateDepth, 0) << "rows copied while the list redraws itself";
        if (FStyle != lbStandard)
            throw EListError(ErrorText::CannotInsertLine());
        try {
            Rows.Assign(lines.Lines());
        } catch (const std::bad_alloc &) {
            throw EListError(ErrorText::CannotInsertLine());
        }
    }

    /// The rows of the standard style. A LineLimits on them makes the list refuse rows beyond a count,
    /// as when memory runs out; the rows before the refused one stay.
    TTextStore Rows;
    /// BeginUpdate calls less EndUpdate calls.
    int UpdateDepth = 0;
    /// Calls of Assign.
    int Assigns = 0;

private:
    const std::unique_ptr<TStringList> &FDataList;
    TListBoxStyle FStyle = lbStandard;
    int FCount = 0;
};

/// An event pump that counts its calls and runs OnCall, when set, at each one with the call's number,
/// counted from 1: the place where a test plays the window's events.
class FakePump : public IEventPump
{
public:
    void ProcessMessages() override
    {
        ++Calls;
        if (OnCall)
            OnCall(Calls);
    }

    int Calls = 0;
    std::function<void(int call)> OnCall;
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
