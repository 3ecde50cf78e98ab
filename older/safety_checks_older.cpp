// The older program's steps of the safety checks.
#include "core/globals.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/heater_power.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"

namespace modUtils {

// No margin over the model's maximum current.
float HeaterCurrentLimit() { return gConst[1]; }

// The chiller is off for the pre-heat, and the chiller procedures read False as off.
bool CoolantFlowOkWhilePreHeating() { return false; }

// The calibration's heat must not warm the coolant 15 K above the set point.
bool CoolantFlowOkInCalibration() {
    if (gReadings[3][1] < gChillerSetPt + 15) return true;
    gUtilState.CoolantErrCode = 3;
    return false;
}

// A baseline test never waits for the coolant; the heaters line only goes off.
void BaselineCoolantWait(short, const QString&) { SetHeatersLine(false, false); }

}  // namespace modUtils
