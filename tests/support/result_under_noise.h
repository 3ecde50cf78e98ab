#pragma once
// The result does not move with the noise on the readings. A sample measured on the
// simulated instrument without noise, at the simulator's default noise and at two and five
// times it reads within 0.5 % of the path between the test surfaces each time: the power
// held through the final averaging is the one the stack settled at, not the last command of
// the search with the noise of its core reading. So does one whose coolant swings ±0.3 K, a
// chiller's own regulation: the heat the blocks store and give up is weighed, not saved as R. Both programs'
// tests run their table on their own rigs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/system_file.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"

namespace ResultUnderNoise {

struct Case {
    int model;
    double resistance;  // K/W of the sample
    int sampleTemp;     // °C commanded
    int noiseTimes;     // the simulator's default noise on each sample, times this
    double swingK = 0;  // the coolant swinging this much about the bath, over 10 minutes
};

inline std::string CaseName(const testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return "Model" + std::to_string(c.model) + "_" + std::to_string(int(c.resistance * 1000 + 0.5)) +
           "mKperW_" + std::to_string(c.sampleTemp) + "C_Noise" + std::to_string(c.noiseTimes) + "x" +
           (c.swingK > 0 ? "_Swing" + std::to_string(int(c.swingK * 10 + 0.5)) + "dK" : "");
}
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << "model " << c.model << ", " << c.resistance << " K/W at " << c.sampleTemp << " °C, noise x"
        << c.noiseTimes << ", coolant swinging " << c.swingK << " K";
}

// A sample at its commanded temperature, at each noise level.
inline std::vector<Case> AtEachNoise(int model, double resistance, int sampleTemp) {
    std::vector<Case> cases;
    for (int times : {0, 1, 2, 5}) cases.push_back({model, resistance, sampleTemp, times});
    return cases;
}
inline std::vector<Case> Joined(std::vector<Case> a, const std::vector<Case>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The case's sample and noise on the rig's instrument (already the case's model), measured
// without a baseline: pressStart starts the test, runUntil lets the program run until its
// argument holds.
inline void ExpectATrueResult(const Case& c, const std::function<void()>& pressStart,
                              const std::function<void(const std::function<bool()>&)>& runUntil) {
    Sim::Instrument& sim = Sim::TheInstrument();
    ASSERT_EQ(sim.config().instrument.model, c.model);
    Sim::SampleSpec sample;
    sample.resistance = c.resistance;
    sim.SetSample(sample);
    sim.SetNoiseVolts(c.noiseTimes * Sim::InstrumentSpec().noiseVolts);
    Sim::CoolantSpec coolant;
    coolant.swingK = c.swingK;
    sim.SetCoolant(coolant);
    SysParams[kSp_SampleTemp] = double(c.sampleTemp);
    pressStart();
    bool started = false;
    runUntil([&] {
        started = started || gTestState != -2;
        return gTestState == 5 || (started && gTestState == -2);
    });
    ASSERT_EQ(gTestState, 5) << "a result";
    // Without a baseline the result is the whole path between the two test surfaces.
    const double truth = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(gFinalR, truth, 0.005 * truth) << "R off by " << 100 * (gFinalR - truth) / truth << " %";
}

}  // namespace ResultUnderNoise
