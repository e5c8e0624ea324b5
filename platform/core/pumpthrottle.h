// SPDX-License-Identifier: MIT
#pragma once

#include <core/eventpump.h>

#include <chrono>
#include <functional>

/// When an event pump that long work calls very often should ask the toolkit for events: about once a
/// millisecond, so that input waits no longer than a few of them. Reading the clock costs more than a
/// call does, so the clock is read only every CallsPerClockRead() calls, a number kept aimed at one
/// reading every few tens of microseconds; the pump counts the calls in between off without calling in
/// (IEventPump::SkipCalls).
class TPumpThrottle
{
public:
    using Clock = std::chrono::steady_clock;

    /// Takes a reading of the clock, made at a call that was not counted off, and says whether the
    /// toolkit should be asked for events now.
    bool Due(Clock::time_point now) noexcept;
    /// Says that the toolkit has been asked, and when it had answered.
    void Pumped(Clock::time_point now) noexcept;

    /// How many calls there are for each reading of the clock; the pump counts off all but one.
    int CallsPerClockRead() const noexcept { return FCallsPerClockRead; }

private:
    int FCallsPerClockRead = 1;
    Clock::time_point FLastClockRead;
    Clock::time_point FLastPump;
};

/// The event pump's policy, in one place. Long work calls IEventPump::Pump after each of its steps, tens
/// of millions of times a second at most:
/// - Pump counts off inline the calls that the last ProcessMessages said would find nothing to do;
/// - ProcessMessages reads the clock and asks the toolkit to handle the waiting events (AskToolkit) only
///   when about a millisecond has passed since it last did (TPumpThrottle::Due), and returns at once
///   otherwise;
/// - it then says how many of the next calls to count off before reading the clock again
///   (TPumpThrottle::CallsPerClockRead), so that reading the clock costs next to nothing a call.
class TThrottledPump : public IEventPump
{
public:
    void ProcessMessages() final;

    /// Runs instead of ProcessMessages' own work, when set, at every call: tests script what happens at
    /// each pump.
    std::function<void()> ProcessMessagesForTests;

protected:
    /// Has the toolkit handle the events waiting, and returns without waiting for new ones.
    virtual void AskToolkit() = 0;

private:
    TPumpThrottle FThrottle;
};
