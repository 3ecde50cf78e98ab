#pragma once
// Over-temperature faults on the simulated instrument, for both programs' tests: the core
// reading too hot, stepping over its limit, or the heater current reading high enough
// for the computed heater temperature to pass its limit. The limits are the model's own.
#include <gtest/gtest.h>

#include <optional>

#include "core/globals.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"

namespace OverTemperature {

inline double CoreLimit() { return gConst[14]; }  // on the core's four-reading mean, °C
inline double TjLimit() { return gConst[16]; }    // on the computed heater temperature, °C
inline double HeaterR() { return gConst[20]; }    // heater to core, K/W

// The core reads celsius from now on.
inline void CoreReads(double celsius) {
    Sim::TheInstrument().SetTcSource(1, [celsius] { return std::optional<double>(celsius); });
}

// The core steps to a reading that puts the computed heater temperature over its limit
// at once, while the core's four-reading mean passes the core's own limit only at the
// third reading.
inline void CoreStepsOverItsLimit() {
    const double c0 = gReadings[1][0];
    const double step = (CoreLimit() * 2 - c0 + (CoreLimit() * 4 - c0) / 3) / 2;
    ASSERT_GT(step + HeaterR() * gPowerReadings[2], TjLimit()) << "too little power";
    CoreReads(step);
}

// The heater current reads high enough for the computed heater temperature to pass its
// limit with the core where it is.
inline void HeaterCurrentReadsHigh() {
    const double amps = (TjLimit() + 10 - gReadings[1][0]) / HeaterR() / gVIReadings[1][1];
    Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 1, amps});
}

// The readings true again.
inline void Heal() {
    Sim::TheInstrument().SetTcSource(1, nullptr);
    Sim::TheInstrument().SetHeaterSenseErrors({});
}

}  // namespace OverTemperature
