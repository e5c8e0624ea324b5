// SPDX-License-Identifier: MIT
#pragma once

/// Lets the window's waiting events be handled in the middle of long work.
class IEventPump
{
public:
    virtual ~IEventPump() = default;

    /// Lets the window's waiting events be handled, when it is time to (see TThrottledPump, the one
    /// implementation: most calls return at once), and never waits for new ones.
    virtual void ProcessMessages() = 0;

    /// What long work calls after each of its steps: ProcessMessages, unless the pump has said that its
    /// next calls would return at once anyway, in which case this counts one of them off inline, without
    /// the call. Returns whether ProcessMessages ran, the only time events can have been handled.
    bool Pump()
    {
        if (FCallsToSkip > 0) {
            --FCallsToSkip;
            return false;
        }
        ProcessMessages();
        return true;
    }

    /// Long work calls this before its first step, so that its first Pump calls ProcessMessages.
    void Restart() { FCallsToSkip = 0; }

protected:
    /// Says that the next `calls` calls would find nothing to do in ProcessMessages.
    void SkipCalls(int calls) { FCallsToSkip = calls; }
    /// For ProcessMessages called directly: counts one skipped call off, and says whether there was one.
    bool TakeSkippedCall()
    {
        if (FCallsToSkip == 0)
            return false;
        --FCallsToSkip;
        return true;
    }

private:
    int FCallsToSkip = 0;
};
