// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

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
