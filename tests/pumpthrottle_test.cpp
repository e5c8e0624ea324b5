// SPDX-License-Identifier: MIT
#include <core/pumpthrottle.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Clock = TPumpThrottle::Clock;

// A clock reading some time after the clock's epoch, where a new throttle finds its first call due.
const Clock::time_point kStart = Clock::time_point() + 1h;

TEST(PumpThrottle, AsksTheToolkitAboutOnceAMillisecond)
{
    TPumpThrottle throttle;
    ASSERT_TRUE(throttle.Due(kStart));
    throttle.Pumped(kStart);
    const struct
    {
        Clock::duration after;
        bool due;
    } cases[] = {{100us, false}, {999us, false}, {1ms, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after.count());
        EXPECT_EQ(throttle.Due(kStart + c.after), c.due);
    }
    throttle.Pumped(kStart + 1500us);
    EXPECT_FALSE(throttle.Due(kStart + 2ms));
    EXPECT_TRUE(throttle.Due(kStart + 2500us));
}

// Long work whose calls each take `perCall`, for `span`, pumped as the application pumps: a clock reading at
// the calls that are not counted off, the toolkit asked when the throttle says so.
struct TPumpedWork
{
    long long Calls = 0;
    long long ClockReads = 0;
    Clock::duration LongestWithoutPump{};
};

TPumpedWork RunPumped(Clock::duration perCall, Clock::duration span)
{
    TPumpThrottle throttle;
    TPumpedWork work;
    Clock::time_point now = kStart, lastPump = kStart;
    throttle.Due(now);
    throttle.Pumped(now);
    for (int calls = 1; now - kStart < span; calls = throttle.CallsPerClockRead()) {
        // The calls counted off since the last reading, then the one that reads the clock.
        work.Calls += calls;
        now += calls * perCall;
        ++work.ClockReads;
        if (throttle.Due(now)) {
            work.LongestWithoutPump = std::max(work.LongestWithoutPump, now - lastPump);
            throttle.Pumped(lastPump = now);
        }
    }
    return work;
}

// However fast or slow the calls come, the toolkit is asked about once a millisecond (input waits no
// longer than a few), and fast calls read the clock seldom, so that reading it costs next to nothing.
TEST(PumpThrottle, AsksAboutOnceAMillisecondAndReadsTheClockSeldomAtAnySpeed)
{
    const struct
    {
        Clock::duration perCall;
        bool fast; // many calls to a clock reading
    } cases[] = {{5ns, true}, {100ns, true}, {1us, true}, {100us, false}, {3ms, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::chrono::nanoseconds(c.perCall).count());
        const TPumpedWork work = RunPumped(c.perCall, 1s);
        EXPECT_LE(work.LongestWithoutPump, std::max<Clock::duration>(2ms, c.perCall));
        if (c.fast)
            EXPECT_LE(work.ClockReads, 1s / 10us) << "more than one clock reading every 10 us";
        else
            EXPECT_EQ(work.ClockReads, work.Calls) << "slow calls each read the clock";
    }
}

// After fast calls the throttle counts off many calls for each clock reading; once calls come slowly it
// reads the clock at every one again, and the toolkit is still asked about once a millisecond meanwhile.
TEST(PumpThrottle, SlowCallsAfterFastOnesReadTheClockAtEveryCallAgain)
{
    TPumpThrottle throttle;
    Clock::time_point now = kStart;
    throttle.Due(now);
    for (int i = 0; i < 100; ++i)
        throttle.Due(now += 1us);
    ASSERT_GT(throttle.CallsPerClockRead(), 100);
    for (int i = 0; i < 100 && throttle.CallsPerClockRead() > 1; ++i)
        throttle.Due(now += 200us);
    EXPECT_EQ(throttle.CallsPerClockRead(), 1);
}

// Readings a few tens of microseconds apart are where it aims: the count stays as it is.
TEST(PumpThrottle, KeepsItsCountWhileReadingsComeAsAimedAt)
{
    TPumpThrottle throttle;
    Clock::time_point now = kStart;
    throttle.Due(now);
    for (int i = 0; i < 4; ++i)
        throttle.Due(now += 1us);
    const int aimed = throttle.CallsPerClockRead();
    ASSERT_GT(aimed, 1);
    for (int i = 0; i < 100; ++i)
        throttle.Due(now += 50us);
    EXPECT_EQ(throttle.CallsPerClockRead(), aimed);
}

} // namespace
