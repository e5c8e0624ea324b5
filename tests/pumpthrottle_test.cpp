// SPDX-License-Identifier: MIT
#include <core/pumpthrottle.h>

#include <gtest/gtest.h>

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

// Calls that come fast are counted off in ever more of them for each clock reading, up to a bound; calls
// that come slowly read the clock at every one again.
TEST(PumpThrottle, ReadsTheClockLessOftenTheFasterTheCallsCome)
{
    TPumpThrottle throttle;
    Clock::time_point now = kStart;
    throttle.Due(now);
    for (int i = 0; i < 100; ++i)
        throttle.Due(now += 1us);
    EXPECT_EQ(throttle.CallsPerClockRead(), 4096);

    int previous = throttle.CallsPerClockRead();
    for (int i = 0; i < 20 && throttle.CallsPerClockRead() > 1; ++i) {
        throttle.Due(now += 200us);
        EXPECT_EQ(throttle.CallsPerClockRead(), previous / 2);
        previous = throttle.CallsPerClockRead();
    }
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
