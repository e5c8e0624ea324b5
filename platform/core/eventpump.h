// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>

/// Lets the window's waiting events be handled in the middle of long work, which calls Pump after each
/// of its steps, tens of millions of times a second at most. The policy, in this one class:
/// - the toolkit is asked to handle the waiting events (AskToolkit) once kInterval has passed since it
///   last was, so that input waits no longer than about that;
/// - the clock is read only every so many calls, a number kept aimed at one reading every ten to forty
///   microseconds, and Pump counts the calls in between off inline, so that a call costs next to nothing.
class TEventPump
{
public:
    using Clock = std::chrono::steady_clock;
    /// How often the toolkit is asked, at most.
    static constexpr Clock::duration kInterval = std::chrono::microseconds(150);

    virtual ~TEventPump() = default;

    /// What long work calls after each of its steps: counts the call off inline while the clock need not
    /// be read, else ProcessMessages. Returns whether ProcessMessages ran, the only time events can have
    /// been handled.
    bool Pump()
    {
        if (FCallsToSkip > 0) {
            --FCallsToSkip;
            return false;
        }
        ProcessMessages();
        return true;
    }

    /// Lets the window's waiting events be handled when it is time to (most calls return at once), and
    /// never waits for new ones.
    void ProcessMessages();

    /// Long work calls this before its first step, so that its first Pump reaches ProcessMessages.
    void Restart() { FCallsToSkip = 0; }

    /// Runs instead of ProcessMessages' own work, when set, at every call, none counted off: tests script
    /// what happens at each pump.
    std::function<void()> ProcessMessagesForTests;

protected:
    /// Has the toolkit handle the events waiting, and returns without waiting for new ones.
    virtual void AskToolkit() = 0;
    /// The clock the policy goes by.
    virtual Clock::time_point Now() const { return Clock::now(); }

private:
    // Aims the number of calls a clock reading at the readings' window, given the reading just taken.
    void Aim(Clock::time_point now) noexcept;

    int FCallsToSkip = 0;
    int FCallsPerClockRead = 1;
    Clock::time_point FLastClockRead;
    Clock::time_point FLastAsk;
};
