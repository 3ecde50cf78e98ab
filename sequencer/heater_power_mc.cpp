// Orvalis_MC's heater power stage (relay lines 3 and 4), heaters line (6) and status
// lamp (5); the older program has its own (older/heater_lines_older.cpp).
#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "platform/program_end.h"
#include "sequencer/heater_power.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"

namespace modUtils {

namespace {

constexpr int kStageOnPulseLine = 3;  // switches the heater power stage on
constexpr int kStageHoldLine = 4;     // holds it on
constexpr int kLampLine = 5;
constexpr int kHeatersLine = 6;
constexpr float kRelayStep = 0.1f;  // s between relay steps

}  // namespace

bool HeaterPowerOnOff(bool state) {
    if (gbDemoMode) return false;
    // Whatever switches the heater on passes the gate (a test being ended, an end begun, an abort
    // not yet answered, a window owning the instrument switch nothing on).
    if (state && !MayStart(Starting::HeaterStage, AskedBy::Program)) return false;
    const unsigned safeStatesAtStart = SafeStatesEntered();
    if (state) {
        if (!HeaterOutputsAnswer()) return false;
        if (!EnclosureLatchOk()) return false;
        if (!SwitchStageOn(kStageOnPulseLine, kStageHoldLine, kRelayStep, safeStatesAtStart)) return false;
    } else {
        // The drive to 0 V, the stage's hold line, a relay step, the heaters line: the table of
        // safe writes in its order.
        SwitchHeaterOff(true, kRelayStep);
        Delay(kRelayStep);
        modDasCalls::SetDoutLine(kLampLine, false);
        Delay(kRelayStep);
        // With the door latched this unlocks it in the ready state.
        EnclosureLatchOk();
    }
    gbHeaterPower = state;
    Delay(0.2f);
    return !state || StageStaysOnAfterItsWait(safeStatesAtStart);
}

void SetHeatersLine(bool state, bool force) {
    state = HeatersLineState(state, gPowerCmd, gTestState);
    const bool changed = state != gbHeatersOn;
    if (!changed && !force) return;
    modDasCalls::SetDoutLine(kHeatersLine, state);
    if (changed) modFileUtils::TestLog(modFileUtils::kTl_Heaters, QString());
}

void StatusLamp(bool off) {
    gLampOn = off ? false : !gLampOn;
    MainWindowServices& window = frmMainSvc();
    LampInputs in;
    in.lampOn = gLampOn;
    in.off = off;
    in.testState = gTestState;
    in.surfaceBoxTicked = window.Value(MainCtl::SurfaceTestCheckBox) != 0;
    in.baseLineTest = gbBaseLineTest;
    in.surfaceTest = gbSurfaceTest;
    in.surfaceEvalNeeded = gSurfaceEval[0];
    in.surfaceGrade = gSurfaceEval[1];
    in.calibDue = gbCalibDue;
    const LampCues cues = StatusLampCues(in);
    window.SetVisible(MainCtl::LblOutOfCalib, cues.outOfCalibVisible);
    if (cues.surfaceBoxColour) window.SetForeColor(MainCtl::SurfaceTestCheckBox, *cues.surfaceBoxColour);
    modDasCalls::SetDoutLine(kLampLine, cues.lampLine);
}

void WatchEnclosureLatch() { EnclosureLatchOk(); }

}  // namespace modUtils
