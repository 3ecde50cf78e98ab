// Orvalis_MC's steps of the test start; the older program has its own
// (older/test_start_older.cpp).
#include "core/main_window.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/heater_power.h"
#include "sequencer/pcm_tests.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/test_start.h"

namespace modUtils {

// A PCM bake runs without cooling.
bool PrepareChillerForStart() { return modChiller::SwitchChiller(!gbPCMTest); }

void SetButtonsForRunningTest() {
    MainWindowServices& w = frmMainSvc();
    w.StartButtonEnable(-1, false);
    w.StopButtonEnable(true);  // greys Browse Data and the other tools too
}

// SetButtonsForRunningTest has greyed it with the other tools.
void GreyBrowseDataForRunningTest() {}

bool PrepareHardwareForTest() {
    modControl::ResetPcmBakeTimer();
    gbPCMBaking = gbPCMTest;
    SetHeatersLine(gbPCMTest, false);  // on only for a PCM bake
    // False: the enclosure is not latched and the test has ended.
    return HeaterPowerOnOff(true);
}

}  // namespace modUtils
