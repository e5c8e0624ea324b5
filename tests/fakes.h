// SPDX-License-Identifier: MIT
#pragma once

// What the filling code is tested against, without a window: the list's own rows as the list box watches
// them, and an event pump.

#include <core/errors.h>
#include <core/eventpump.h>
#include <core/tlistrows.h>
#include <core/tstringlist.h>
#include <fill/fillevents.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Watches a list's rows as the list box does, without a window, and counts what it sees: standard rows
/// must be replaced only while redrawing is stopped. It makes the rows' virtual rows the data list's lines,
/// as the window answers them, which read empty once the data list is released.
class ListRowsWatch
{
public:
    ListRowsWatch(TListRows &rows, const std::unique_ptr<TStringList> &dataList)
    {
        rows.setObjectName(QStringLiteral("ListBox1"));
        rows.SetRowText([&dataList](int index) { return dataList ? dataList->Strings(index) : QString(); });
        QObject::connect(&rows, &TListRows::UpdateBegun, [this] { ++UpdateDepth; });
        QObject::connect(&rows, &TListRows::UpdateEnded, [this] { --UpdateDepth; });
        QObject::connect(&rows, &TListRows::RowsReplaced, [this, &rows] {
            if (rows.Style() != lbStandard || rows.Count() == 0)
                return;
            ++Assigns;
            EXPECT_GT(UpdateDepth, 0) << "rows copied while the list redraws itself";
        });
    }

    /// Outermost BeginUpdate calls less outermost EndUpdate calls.
    int UpdateDepth = 0;
    /// Standard rows shown, by an Assign.
    int Assigns = 0;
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
