// The older models' heater power stage (outputs 0 and 1), status lamp (2) and heaters
// line (3), with the instrumented enclosure's check when the power goes on.
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "older/enclosure_older.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "sequencer/heater_power.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"

namespace modUtils {

namespace {

constexpr int kStageOnPulseLine = 0;  // switches the heater power stage on
constexpr int kStageHoldLine = 1;     // holds it on
constexpr int kLampLine = 2;
constexpr int kHeatersLine = 3;
constexpr float kRelayStep = 0.1f;  // s between relay steps

bool gEnclosureLocked = false;  // the enclosure check passed when the power went on
void ResetEnclosureFlag() { gEnclosureLocked = false; }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetEnclosureFlag);

}  // namespace

bool EnclosureLockCheck(bool lockRequest) {
    if (modDasCalls::EnclosureLatched()) {
        modDasCalls::SetEnclosureLock(lockRequest);
        return true;
    }
    modDasCalls::StopADReads();
    const bool aborted =
        prompt()
            .ShowForm(QStringLiteral("frmEnclosureLock"), {{QStringLiteral("MessType"), lockRequest ? 1 : 0}})
            .toBool();
    modDasCalls::StartADReads();
    return !aborted;
}

bool HeaterPowerOnOff(bool state) {
    if (gbDemoMode) return false;
    // Whatever switches the heater on passes the gate (a test being ended, an end begun, an abort
    // not yet answered, a window owning the instrument switch nothing on).
    if (state && !MayStart(Starting::HeaterStage, AskedBy::Program)) return false;
    const unsigned safeStatesAtStart = SafeStatesEntered();
    const bool enclosure = SysParamNum(kSp_EnclosureSensor) != 0;
    if (state) {
        if (!HeaterOutputsAnswer()) return false;
        if (!gbCalib && enclosure) {
            gEnclosureLocked = EnclosureLockCheck(true);
            if (!gEnclosureLocked) return false;
        }
        if (!SwitchStageOn(kStageOnPulseLine, kStageHoldLine, kRelayStep, safeStatesAtStart)) return false;
    } else {
        // The drive to 0 V, the stage's hold line, a relay step, the heaters line: the table of
        // safe writes in its order.
        SwitchHeaterOff(true, kRelayStep);
        Delay(kRelayStep);
        modDasCalls::SetDoutLine(kLampLine, false);
        Delay(kRelayStep);
        if (gEnclosureLocked && enclosure) {
            EnclosureLockCheck(false);
            gEnclosureLocked = false;
        }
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
    if (!gLampOn)
        window.SetVisible(MainCtl::LblOutOfCalib, false);
    else if (gbCalibDue)
        window.SetVisible(MainCtl::LblOutOfCalib, true);
    modDasCalls::SetDoutLine(kLampLine, gLampOn && !off && gTestState != -2);
}

void WatchEnclosureLatch() {}

}  // namespace modUtils
