// Orvalis_MC's steps of the chiller test utility; the older program has its own
// (older/chiller_setpoint_older.cpp).
#include "core/globals.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_test_utility.h"

void ChillerTestUtility::StoreControlMode() {
    // In memory only; the main window decides whether to write the parameter file.
    SysParams[kSp_ChillerControl] = gChillerType != -1 ? 1.0 : 0.0;
}

// The utility hands the chiller back switched off, with the control mode it found.
void ChillerTestUtility::LeaveChiller() {
    modChiller::SwitchChiller(false);
    StoreControlMode();
}

void ChillerTestUtility::ResetStatusWithSetPoint() { c_.status.clear(); }
