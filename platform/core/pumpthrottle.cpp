// SPDX-License-Identifier: MIT
#include <core/pumpthrottle.h>

using namespace std::chrono_literals;

namespace {
// The toolkit is asked about once in this time; input then waits no longer than a few of them.
constexpr auto kPumpInterval = 1ms;
// The clock is read about once in this window, so that reading it costs next to nothing a call.
constexpr auto kClockReadsAtLeast = 20us;
constexpr auto kClockReadsAtMost = 80us;
constexpr int kMaxCallsPerClockRead = 4096;
} // namespace

bool TPumpThrottle::Due(Clock::time_point now) noexcept
{
    const Clock::duration sinceRead = now - FLastClockRead;
    if (sinceRead < kClockReadsAtLeast && FCallsPerClockRead < kMaxCallsPerClockRead)
        FCallsPerClockRead *= 2;
    else if (sinceRead > kClockReadsAtMost && FCallsPerClockRead > 1)
        FCallsPerClockRead /= 2;
    FLastClockRead = now;
    return now - FLastPump >= kPumpInterval;
}

void TPumpThrottle::Pumped(Clock::time_point now) noexcept
{
    FLastPump = FLastClockRead = now;
}

void TThrottledPump::ProcessMessages()
{
    if (ProcessMessagesForTests) {
        ProcessMessagesForTests();
        return;
    }
    if (TakeSkippedCall())
        return;
    if (FThrottle.Due(TPumpThrottle::Clock::now())) {
        AskToolkit();
        FThrottle.Pumped(TPumpThrottle::Clock::now());
    }
    // Pump counts these calls off inline; none when the events just handled set a script.
    SkipCalls(ProcessMessagesForTests ? 0 : FThrottle.CallsPerClockRead() - 1);
}
