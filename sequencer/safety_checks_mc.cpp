// Orvalis_MC's steps of the safety checks; the older program has its own
// (older/safety_checks_older.cpp).
#include "core/globals.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"

namespace modUtils {

// A margin of 2 % over the model's maximum current.
float HeaterCurrentLimit() { return 1.02f * gConst[1]; }

// The chiller is off for the pre-heat unless it was last switched on.
bool CoolantFlowOkWhilePreHeating() { return gChillerOnState == 1; }

bool CoolantFlowOkInCalibration() {
    if (gChillerOnState == 1) return true;
    gUtilState.CoolantErrCode = 3;
    return false;
}

void BaselineCoolantWait(short state, const QString& waitText) { ShowCoolantWait(state, waitText); }

}  // namespace modUtils
