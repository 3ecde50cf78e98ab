#pragma once
// The simulated model is its stock instrument: the highest set point the program offers
// the model runs to its result, the core kept below the model's hi-limit (and the
// program's own maximum core temperature) all the way. Both programs' tests run it on
// their own rigs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/globals.h"
#include "core/system_file.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "ui/main_window_steps.h"

// pressStart starts the test; runUntil lets the program run until its argument holds.
inline void ExpectTheHighestSetPointRunsToAResult(
    const std::function<void()>& pressStart,
    const std::function<void(const std::function<bool()>&)>& runUntil) {
    Sim::Instrument& sim = Sim::TheInstrument();
    SysParams[kSp_SampleTemp] = MainWindowSteps::TestTempMaximum();
    pressStart();
    double hottest = 0;
    bool tripped = false, started = false;
    runUntil([&] {
        const Sim::Instrument::State s = sim.Now();
        hottest = std::max(hottest, s.tc1);
        tripped = tripped || s.hiLimitTripped;
        started = started || gTestState != -2;
        return gTestState == 5 || (started && gTestState == -2);
    });
    SCOPED_TRACE(testing::Message() << "model " << SysParamNum(kSp_TesterModel) << ", set point "
                                    << SysParamNum(kSp_SampleTemp) << " °C, core up to " << hottest
                                    << " °C, hi-limit at " << sim.HiLimitTemp() << " °C");
    ASSERT_EQ(gTestState, 5) << "a result";
    EXPECT_FALSE(tripped);
    EXPECT_LT(hottest, gConst[14]) << "the program's maximum core temperature";
    const double path = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(gFinalR, path, 0.01 * path);
}
