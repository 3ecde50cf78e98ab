#include "sequencer/install_sequencer.h"

#include "core/calibration_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/press_stamp.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sequencer/state_machine.h"
#include "sequencer/termination.h"
#include "sequencer/test_finish.h"

namespace {

modFileUtils::TestLogValues RunningTestValues() {
    modFileUtils::TestLogValues v;
    v.elapsedMinText = gElapsedMinText;
    v.tc1Target = gTc1Target;
    v.tc1Mean20 = gReadings[1][4];
    const short stage = modUtils::GetTestStage();
    v.stagePower = stage + 1 < short(gPowerReadings.size()) ? gPowerReadings[size_t(stage + 1)] : 0;
    v.powerCmd = gPowerCmd;
    v.heatersOn = gbHeatersOn;
    v.chillerSetPt = gChillerSetPt;
    v.batchIndex = gBatchIndex;
    v.pcmTest = gbPCMTest;
    v.pcmMeltTemp = gPCMMeltTemp;
    v.pcmMeltMinutes = gPCMMeltMinutes;
    return v;
}

// A running test or calibration step, or a repeating test waiting for its next loop, ends;
// the ready state and an idle Calibration tab have nothing to end. A measurement whose
// averaging is complete is saved first, the heater safe.
void EndRunningTestForFault() {
    if (gbCalib ? gCalibState == 10 : gTestState == -2 && !modUtils::SeriesWaits()) return;
    if (!gbCalib) modControl::KeepFinishedMeasurement();
    // A gauge zeroing ends as its own end does, in the ready state that gives the main window back.
    const bool zeroing = gbCalib && gCalibState == 3;
    modUtils::EndTestPending();
    if (zeroing) calibrationSvc().EndGaugeZeroingAfterFault();
}

// Past the first usable batch entry: an earlier entry of the batch is in use.
bool LaterBatchStep() { return !modUtils::FirstBatchStep(); }

}  // namespace

void InstallSequencer(std::function<bool()> coolantFlows) {
    modDasCalls::SetReadSetProcessor([] { modUtils::ProcessReadSet(gReadSet); });
    modFileUtils::SetTestLogValuesSource(&RunningTestValues);
    // A board fault, or an error reported inside a tick that drives the heater, ends what
    // runs. Whatever an interrupted test goes on to do, the tick ends it again; a heater
    // calibration step goes no further by itself.
    modUtils::SetFaultEndsRunningTest(&EndRunningTestForFault);
    // A press means what the windows showed when it was given: what it starts checks the state.
    PressStamp::SetProgramState(&modUtils::StateThatPressesActOn);
    SetChillerControlHooks(
        {[](bool quiet) { modUtils::TerminateTest(quiet); }, &LaterBatchStep, std::move(coolantFlows)});
}
