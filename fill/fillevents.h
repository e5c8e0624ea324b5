// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

/// What the fills tell whoever shows their progress and outcome. Only the newest fill's outcome is told:
/// a fill that a newer one took over ends without a word, since the newer one tells its own.
class IFillEvents
{
public:
    virtual ~IFillEvents() = default;

    /// A fill starts and will make `lines` lines.
    virtual void FillStarted(int lines) = 0;
    /// The newest fill has made `made` lines so far; told each time its generation has let events run.
    virtual void FillProgress(int made) = 0;
    /// A fill starts while another still runs, and takes over from it; told before FillStarted.
    virtual void FillSuperseded() = 0;
    /// The newest fill handed its lines over: the list shows `rows` rows and holds `rowBytes` for them,
    /// counting the pages kept for the next fill (PodMemory::KeptBytes).
    virtual void FillShown(int rows, qsizetype rowBytes) = 0;
    /// The newest fill stopped because its data list was released.
    virtual void FillStopped() = 0;
    /// The newest fill failed with an error, which goes on to the caller.
    virtual void FillFailed() = 0;
};
