// The simulated instrument sped up: the plant follows program time, so K ticks at any
// speed leave it where K ticks at speed 1 do.
#include <gtest/gtest.h>

#include "instrument/daq/tick_pacer.h"
#include "platform/clock.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "tests/sim/sim_test_support.h"

namespace {

using namespace SimTest;

// The plant after `ticks` ticks of the sped-up tick at `speed`, on a wall clock that moves
// only when the tick's timer would fire: the heater off for the first half, then on at
// 4 A, each change made in a tick as the program makes it.
Sim::Instrument::State AfterTicks(int speed, int ticks) {
    qint64 wallMs = 0;
    ScaledClock clock(speed, [&] { return wallMs; });
    ScopedClock useClock(&clock);
    Sim::ScopedSimulation sim;
    SetUpLines();
    StageOn();
    TickPacer pacer;
    int delay = pacer.Start(clock.MonotonicMs(), 1000, speed);
    for (int tick = 1; tick <= ticks; ++tick) {
        wallMs += delay;
        delay = pacer.Next(clock.MonotonicMs());
        WriteVolts(0, tick > ticks / 2 ? HeaterDriveVolts(4) : 0.0);
    }
    return Sim::TheInstrument().Now();
}

TEST(SimTimeScale, PlantAfterTicksIsTheSameAtEverySpeed) {
    constexpr int kTicks = 1200;  // ten program minutes at rest, ten heated
    const Sim::Instrument::State once = AfterTicks(1, kTicks);
    ASSERT_GT(once.tc1, 30) << "the heater has moved the plant";
    for (const int speed : {2, 7, 60}) {
        SCOPED_TRACE(speed);
        const Sim::Instrument::State fast = AfterTicks(speed, kTicks);
        // A tick lands up to a wall millisecond late, so the plant's sub-steps fall a
        // little differently; wall time would leave it minutes behind.
        EXPECT_NEAR(fast.tc1, once.tc1, 0.005);
        EXPECT_NEAR(fast.tc2, once.tc2, 0.005);
        EXPECT_NEAR(fast.tc3, once.tc3, 0.005);
    }
}

}  // namespace
