// The older program's steps of the power loop.
#include <algorithm>

#include "sequencer/power_law.h"
#include "sequencer/power_loop.h"
#include "sequencer/substituted_steps.h"

namespace modControl {

// The last test's command stays until the loop computes a new one.
float PowerCommandInReady(float lastPowerCmd) { return lastPowerCmd; }

float SlopeOfPowerUp(float tickSlope) { return tickSlope; }

}  // namespace modControl

namespace PowerLaw {

// In every state: 10 K for the first minute, none from 90 s on.
float CoreTempAllowance(short, float stateTime) {
    return stateTime < 60 ? 10 : std::max(0.0f, 30 - stateTime / 3);
}

}  // namespace PowerLaw
