// SPDX-License-Identifier: MIT
#include <core/eventpump.h>

using namespace std::chrono_literals;

namespace {
// The clock is read about once in this window: seldom enough to cost next to nothing a call, often
// enough to add little to kInterval.
constexpr auto kClockReadsAtLeast = 10us;
constexpr auto kClockReadsAtMost = 40us;
constexpr int kMaxCallsPerClockRead = 4096;
} // namespace

void TEventPump::Aim(Clock::time_point now) noexcept
{
    const Clock::duration sinceRead = now - FLastClockRead;
    if (sinceRead < kClockReadsAtLeast && FCallsPerClockRead < kMaxCallsPerClockRead)
        FCallsPerClockRead *= 2;
    else if (sinceRead > kClockReadsAtMost && FCallsPerClockRead > 1)
        FCallsPerClockRead /= 2;
    FLastClockRead = now;
}

void TEventPump::ProcessMessages()
{
    if (ProcessMessagesForTests) {
        ProcessMessagesForTests();
        return;
    }
    // Called directly, as well as through Pump: a call that Pump would have counted off is counted off.
    if (FCallsToSkip > 0) {
        --FCallsToSkip;
        return;
    }
    const Clock::time_point now = Now();
    Aim(now);
    if (now - FLastAsk >= kInterval) {
        AskToolkit();
        // The time the toolkit took is no step of the long work's: the readings' window starts anew.
        FLastAsk = FLastClockRead = Now();
    }
    // None counted off when the events just handled set a script.
    FCallsToSkip = ProcessMessagesForTests ? 0 : FCallsPerClockRead - 1;
}
