// Orvalis_MC's set point under the fixed set-point option; the older program has its
// own (older/chiller_setpoint_older.cpp).
#include <algorithm>

#include "core/globals.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"

namespace modUtils {

// The default set point, raised to the dew-point floor when the operator accepts it; a
// later batch step keeps the set point in force.
std::optional<bool> FixedOptionSetPt(short, short& sp) {
    if (LaterBatchStep()) return true;
    short floor = 0;
    if (!DewPointLimitOk(gChillerDefaultSetPt, floor)) {
        EndTestForDewPoint("ChillerSetOk: aborting fixed set pt. test: dewpoint violation");
        return false;
    }
    sp = std::max(gChillerDefaultSetPt, floor);
    return std::nullopt;
}

}  // namespace modUtils
