// SPDX-License-Identifier: MIT
#include <fill/listfiller.h>

#include <core/podbuffer.h>
#include <core/tstringlist.h>
#include <fill/fillevents.h>
#include <fill/generation.h>

#include <QScopeGuard>

// Runs fills that may overlap, because generating lines lets events run and an event can start
// another fill. Each fill takes a number on entry, empties the rows, regenerates the data lines
// and hands them to the list. Only the fill whose number is still FNewestFill reports an outcome
// or hands anything over, so an older one ends silently.
TListFiller::TListFiller(TListRows &list, TEventPump &pump, IFillEvents &events)
    : FList(list)
    , FPump(pump)
    , FEvents(events)
{
}

TFillResult TListFiller::Fill(TListBoxStyle style, TStringList &lines, int n)
{
    const quint64 fill = ++FNewestFill;
    if (FRunning++ > 0)
        FEvents.FillSuperseded();
    const auto ended = qScopeGuard([this] { --FRunning; });
    FEvents.FillStarted(n + 1);
    try {
        const TFillResult result = Run(style, lines, n, fill, FReleases);
        // A result other than Shown from the fill that is still the newest can only mean that the
        // data list was released, hence FillStopped.
        if (fill == FNewestFill) {
            if (result == TFillResult::Shown)
                FEvents.FillShown(FList.Items().Count(), FList.RowBytes() + qsizetype(PodMemory::KeptBytes()));
            else
                FEvents.FillStopped();
        }
        return result;
    } catch (...) {
        if (fill == FNewestFill)
            FEvents.FillFailed();
        throw;
    }
}

TFillResult TListFiller::Run(TListBoxStyle style, TStringList &lines, int n, quint64 fill, quint64 releases)
{
    FList.SetStyle(style);
    TListRows &items = FList.Items();
    items.Clear();
    bool generated = false;
    try {
        generated = GenerateLines(lines, n, FPump, [=, this, &lines] {
            // Checked first: once a newer fill has started or the list was released, `lines` is not ours.
            if (fill != FNewestFill || releases != FReleases)
                return false;
            FEvents.FillProgress(lines.Count());
            return true;
        });
    } catch (...) {
        // An older fill must leave the rows alone, since they now belong to the newer one.
        if (fill == FNewestFill)
            items.Clear(); // holds no room for a copy that will not come
        throw;
    }
    if (!generated)
        return TFillResult::Superseded;
    if (style == lbVirtual) {
        FList.SetCount(lines.Count());
        return TFillResult::Shown;
    }
    items.BeginUpdate();
    const auto endUpdate = qScopeGuard([&items] { items.EndUpdate(); });
    items.Assign(lines);
    return TFillResult::Shown;
}
