// The tick on a sped-up clock: it waits the wall time to the next whole second of program
// time, so the program counts one second a tick and the clock agrees, tick after tick.
#include "instrument/daq/tick_pacer.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

TEST(TickPacer, TicksStayOnWholeSecondsOfTheScaledClock) {
    constexpr int kTicks = 3600;  // an hour of program time
    for (const int speed : {1, 2, 7, 33, 60}) {
        SCOPED_TRACE(speed);
        qint64 wallMs = 0;
        ScaledClock clock(speed, [&] { return wallMs; });
        TickPacer pacer;
        int delay = pacer.Start(clock.MonotonicMs(), 1000, speed);
        for (int tick = 1; tick <= kTicks; ++tick) {
            wallMs += delay;  // the timer fires when asked, not before
            const qint64 now = clock.MonotonicMs();
            // Never early, and late by less than one wall millisecond: no drift builds up.
            ASSERT_GE(now, tick * 1000LL) << "tick " << tick;
            ASSERT_LT(now, tick * 1000LL + speed) << "tick " << tick;
            delay = pacer.Next(now);
        }
        // An hour of program time took an hour over the speed of wall time.
        EXPECT_NEAR(double(wallMs), kTicks * 1000.0 / speed, 1.0);
    }
}

TEST(TickPacer, LateAndEarlyTicksKeepThePhase) {
    TickPacer pacer;
    EXPECT_EQ(pacer.Start(500, 1000, 10), 100);  // due at 1500
    // A tick 2.3 s late skips the two it missed, as a repeating timer does.
    EXPECT_EQ(pacer.Next(3800), 70);
    EXPECT_EQ(pacer.DueMs(), 4500);
    // One that comes early does not tick twice for the same second.
    EXPECT_EQ(pacer.Next(4490), 101);
    EXPECT_EQ(pacer.DueMs(), 5500);
    // A late tick landing exactly on a later second waits for the next one.
    EXPECT_EQ(pacer.Next(6500), 100);
    EXPECT_EQ(pacer.DueMs(), 7500);
    // An interval of 0 ticks as often as it can.
    EXPECT_EQ(pacer.Start(0, 0, 10), 0);
    EXPECT_EQ(pacer.Next(0), 0);
}

}  // namespace
