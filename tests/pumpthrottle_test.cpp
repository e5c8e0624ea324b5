// SPDX-License-Identifier: MIT
#include <core/eventpump.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Clock = TEventPump::Clock;

// A clock reading some time after the clock's epoch, where a new pump finds its first call due.
const Clock::time_point kStart = Clock::time_point() + 1h;

// The pump on a clock of the test's own, which moves only when the test moves it; asking the toolkit
// takes AskTakes of it.
class TestPump final : public TEventPump
{
public:
    Clock::time_point Time = kStart;
    Clock::duration AskTakes{};
    long long Asks = 0;
    mutable long long ClockReads = 0;

protected:
    void AskToolkit() override
    {
        ++Asks;
        Time += AskTakes;
    }
    Clock::time_point Now() const override
    {
        ++ClockReads;
        return Time;
    }
};

TEST(EventPump, AsksTheToolkitOnlyOnceItsIntervalHasPassed)
{
    TestPump pump;
    pump.Restart();
    ASSERT_TRUE(pump.Pump());
    ASSERT_EQ(pump.Asks, 1) << "the first call of long work asks";
    const struct
    {
        Clock::duration after; // since the last ask
        bool asks;
    } cases[] = {{0us, false}, {100us, false}, {TEventPump::kInterval - 1ns, false}, {TEventPump::kInterval, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::chrono::nanoseconds(c.after).count());
        TestPump fresh;
        fresh.Pump();
        fresh.Time += c.after;
        fresh.Restart(); // the next call reads the clock
        fresh.Pump();
        EXPECT_EQ(fresh.Asks, c.asks ? 2 : 1);
    }
}

// Long work whose calls each take `perCall` of the pump's clock, for `span`: how often the toolkit was
// asked, the longest time between two asks, and how often the clock was read.
struct TPumpedWork
{
    long long Calls = 0;
    long long ClockReads = 0;
    long long Asks = 0;
    Clock::duration LongestWithoutAsk{};
};

TPumpedWork RunPumped(Clock::duration perCall, Clock::duration span, Clock::duration askTakes)
{
    TestPump pump;
    pump.AskTakes = askTakes;
    TPumpedWork work;
    pump.Restart();
    long long asks = 0;
    Clock::time_point lastAsk = pump.Time;
    while (pump.Time - kStart < span) {
        pump.Pump();
        ++work.Calls;
        if (pump.Asks != asks) {
            // Measured from the end of the last ask to the start of this one: the time input waited.
            work.LongestWithoutAsk = std::max(work.LongestWithoutAsk, pump.Time - askTakes - lastAsk);
            asks = pump.Asks;
            lastAsk = pump.Time;
        }
        pump.Time += perCall;
    }
    work.ClockReads = pump.ClockReads;
    work.Asks = pump.Asks;
    return work;
}

// However fast or slow the calls come, input waits no longer than half a millisecond, or a call where a
// call takes longer, and however long the toolkit takes to handle the events; and fast calls read the
// clock seldom, so that reading it costs next to nothing.
TEST(EventPump, InputWaitsLittleAndTheClockIsReadSeldomAtAnySpeed)
{
    const struct
    {
        Clock::duration perCall;
        Clock::duration askTakes;
        bool fast; // many calls to a clock reading
    } cases[] = {{5ns, 0us, true}, {100ns, 0us, true}, {1us, 0us, true},    {5ns, 200us, true},
                 {1us, 3ms, true}, {30us, 0us, false}, {100us, 0us, false}, {3ms, 0us, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::chrono::nanoseconds(c.perCall).count() << " ns a call, "
                                        << std::chrono::nanoseconds(c.askTakes).count() << " ns an ask");
        const Clock::duration span = 100ms;
        const TPumpedWork work = RunPumped(c.perCall, span, c.askTakes);
        EXPECT_GT(work.Asks, 1);
        EXPECT_LE(work.LongestWithoutAsk, std::max<Clock::duration>(500us, c.perCall));
        if (c.fast) {
            // Each ask reads the clock once more; besides, about one reading in ten microseconds at most.
            EXPECT_LE(work.ClockReads - work.Asks, span / 10us) << "the clock was read too often";
        } else {
            EXPECT_GE(work.ClockReads, work.Calls) << "slow calls each read the clock";
        }
    }
}

// After fast calls many are counted off for each clock reading; once calls come slowly the clock is read
// at every one again; and readings some twenty microseconds apart keep the count as it is.
TEST(EventPump, TheCallsCountedOffFollowTheSpeedOfTheCalls)
{
    TestPump pump;
    pump.Restart();
    // The clock readings over `calls` calls of `perCall` each, but for the second reading of each ask.
    const auto readingsOver = [&pump](int calls, Clock::duration perCall) {
        const long long reads = pump.ClockReads, asks = pump.Asks;
        for (int i = 0; i < calls; ++i) {
            pump.Pump();
            pump.Time += perCall;
        }
        return (pump.ClockReads - reads) - (pump.Asks - asks);
    };
    readingsOver(100'000, 1ns); // the count grows to its most
    const long long fastReadings = readingsOver(409'600, 1ns);
    EXPECT_LE(fastReadings, 100) << "fast calls read the clock seldom";
    // 4,096 calls of 5 ns are 20 us: the count stays.
    EXPECT_EQ(readingsOver(409'600, 5ns), fastReadings);
    readingsOver(10'000, 200us);
    EXPECT_EQ(readingsOver(100, 200us), 100) << "slow calls each read the clock";
    // Readings 1 us apart again: the count grows from one.
    EXPECT_LT(readingsOver(100'000, 1ns), 100);
}

// ProcessMessages called directly counts off what Pump would; a script sees every call from the next
// piece of long work on, whatever calls earlier work left counted off, and is never asked past.
TEST(EventPump, DirectCallsAndScriptsSeeTheSameCount)
{
    TestPump pump;
    pump.Restart();
    for (int i = 0; i < 100'000; ++i) { // leaves calls counted off
        pump.Pump();
        pump.Time += 1ns;
    }
    const long long reads = pump.ClockReads;
    for (int i = 0; i < 100; ++i)
        pump.ProcessMessages();
    EXPECT_LT(pump.ClockReads - reads, 100) << "direct calls counted off none";

    const long long readsBeforeScript = pump.ClockReads, asksBeforeScript = pump.Asks;
    int scripted = 0;
    pump.ProcessMessagesForTests = [&scripted] { ++scripted; };
    pump.Restart();
    int reached = 0;
    for (int i = 0; i < 1'000; ++i)
        reached += pump.Pump() ? 1 : 0;
    EXPECT_EQ(scripted, 1'000);
    EXPECT_EQ(reached, 1'000);
    EXPECT_EQ(pump.ClockReads, readsBeforeScript) << "a script stands in for the clock and the toolkit";
    EXPECT_EQ(pump.Asks, asksBeforeScript);
}

} // namespace
