// SPDX-License-Identifier: MIT
#pragma once

#include <core/tlistrows.h>

#include <QtGlobal>

class TEventPump;
class IFillEvents;
class TStringList;

/// How a fill ended.
enum class TFillResult {
    Shown, ///< the list shows the lines
    Superseded, ///< a newer fill, or the data list's release, stopped it before it handed anything over
};

/// The window's two ways of filling its list: each regenerates the data list, then hands it to the list.
/// The generation pumps events, so a fill can start while another one runs. The newest fill wins: an older
/// one stops at its next pump and hands nothing over. A data list released meanwhile is never touched
/// again. The filler is the one place that knows which fill is the newest; it tells `events` how the
/// fills go.
class TListFiller
{
public:
    TListFiller(TListRows &list, TEventPump &pump, IFillEvents &events);

    /// Fills the list in `style` with lines 0 to `n`, regenerated in `lines`. In the standard style the
    /// list gets its own copy of the lines, and its redrawing resumes even when it cannot take them all;
    /// in the virtual style it is told that there are n + 1 rows and asks for each row's text.
    TFillResult Fill(TListBoxStyle style, TStringList &lines, int n);

    /// The data list that the running fills were given is being released: they stop at their next pump
    /// and never touch it again. Counted, not compared by address, so that a new list that happens to
    /// get the old one's address is not taken for it.
    void DataListReleased() { ++FReleases; }

private:
    /// Regenerates `lines` and hands them over; Superseded once `fill` is no longer the newest or the
    /// data list was released since `releases`.
    TFillResult Run(TListBoxStyle style, TStringList &lines, int n, quint64 fill, quint64 releases);

    TListRows &FList;
    TEventPump &FPump;
    IFillEvents &FEvents;
    quint64 FNewestFill = 0;
    quint64 FReleases = 0;
    int FRunning = 0;
};
