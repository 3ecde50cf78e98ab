#include "sequencer/pcm_tests.h"

#include <algorithm>

#include "core/globals.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/power_loop.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"

namespace modControl {

namespace {
constexpr int kRampEverySec = 60;
constexpr float kAboveMelt = 5;  // K: the stack counts as above the melt range; thermostat off
constexpr float kBelowMelt = 2;  // K: below it the stack is too cold; thermostat on
constexpr float kRampStep = 3;   // K

// The bake time is over: heaters off, and the measurement starts afresh with the
// chiller on, or the test ends. False when the test has ended.
bool EndBake() {
    gbPCMBaking = false;
    // A board fault at either write ends the test: nothing restarts it.
    if (StepEndsTest([] {
            modUtils::SetHeatersLine(false, false);
            gCurrentCmd = 0;
            modUtils::WriteAnalogCommand(gCurrentCmd, 0);
        }))
        return false;
    if (SysParamNum(kSp_ChillerControl) != 1) {
        EndBakeUnderManualChiller();
        return gTestState != -2;
    }
    if (modChiller::SwitchChiller(true)) {
        gTestState = -1;
        modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("PCMbaking1: "));
        RestartTestTimeAfterBake();
        return true;
    }
    modUtils::TerminateTest(false);
    // The heater stays off while the message waits for the operator.
    EnterSafeState();
    MsgBox(QStringLiteral("Abort PCM Test: Chiller is not responding"), Vb::vbOKOnly,
           QStringLiteral("Chiller Error"));
    return false;
}
}  // namespace

void PcmRampTc1Target(bool reset) {
    if (reset) {
        gPCMRampTime = 0;
        return;
    }
    if (gElapsedSec <= gPCMRampTime + kRampEverySec) return;
    const float tc1 = gReadings[1][0];
    const float tc3 = gReadings[3][0];
    const float m = gPCMMeltTemp;
    if (tc3 > m + kAboveMelt && tc1 > m + kAboveMelt && gTc1Target > m + kAboveMelt) {
        // Keep the sample's side of the stack a little above the melt temperature.
        SetTc1Target(std::max(tc1 - tc3 + m + kRampStep, m + kAboveMelt));
        gPCMRampTime = gElapsedSec;
    } else if ((tc3 < m + kBelowMelt || tc1 < m + kBelowMelt) && gPCMRampTime > 0) {
        SetTc1Target(gTc1Target + kRampStep);
        gPCMRampTime = gElapsedSec;
    }
}

bool PCMbaking() {
    try {
        // Too hot: the power loop's guard ends the test, and with it the bake.
        if (TjOverLimit() && !PowerLoopKeptTest()) return false;
        const float ts = std::min(gReadings[2][3], gReadings[3][3]);  // both faces, 10-reading means
        const float m = gPCMMeltTemp;
        if (ts > m && gPCMBakeDeadline == 0) {
            gPCMBakeDeadline = Vb::CLng(AppClock().SecondsOfDay() + gPCMMeltMinutes * 60.0);
            return true;
        }
        if (gPCMBakeDeadline != 0 && modUtils::TimeLeft(gPCMBakeDeadline) < 0) return EndBake();
        if (ts > m + kAboveMelt && gbHeatersOn)
            modUtils::SetHeatersLine(false, false);
        else if (ts < m + kBelowMelt && !gbHeatersOn)
            modUtils::SetHeatersLine(true, false);
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modControl.PCMbaking"), e.Description());
    }
    return true;
}

void ResetPcmBakeTimer() { gPCMBakeDeadline = 0; }

}  // namespace modControl
