// Orvalis_MC's steps of the power loop; the older program has its own
// (older/power_loop_older.cpp).
#include <algorithm>

#include "sequencer/power_law.h"
#include "sequencer/power_loop.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/substituted_steps.h"

namespace modControl {

// The ready state drops the command: the heater is off.
float PowerCommandInReady(float) { return 0; }

// Fresh: the PCM ramp may have moved the target since the tick began.
float SlopeOfPowerUp(float) { return gTc1Target - gReadings[1][0]; }

}  // namespace modControl

namespace PowerLaw {

float CoreTempAllowance(short stage, float stateTime) {
    if (stage >= 3) return 0;
    return stateTime < 60 ? 15 : std::max(0.0f, 30 - stateTime / 4);
}

}  // namespace PowerLaw
