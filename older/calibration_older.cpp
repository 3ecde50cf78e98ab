// The older program's calibration: the coolant check of the heater steps and the steps
// of the common calibration that it takes otherwise.
#include "older/calibration_older.h"

#include "calibration/calibration_tab.h"
#include "calibration/gauge_zeroing.h"
#include "calibration/heater_vi_cal.h"
#include "calibration/tc_calibration.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/global_state.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"

namespace {

// The Tc3 reading of the coolant check's previous call without a flow sensor; 0 at start.
float gCoolantTc3Kept;

void ResetOlderCalibrationGlobals() { gCoolantTc3Kept = 0; }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetOlderCalibrationGlobals);

}  // namespace

namespace modTcCal {

bool CoolantFlowOk(bool strict) {
    if (SysParamNum(kSp_NoFlowSensorSwitch) == 0) return !modDasCalls::DinLineState(2);
    const float tc3 = gReadings[3][1];
    const float rise = gCoolantTc3Kept > 10 ? tc3 - gCoolantTc3Kept : 0.0f;
    // Each degree of rise since the previous cycle takes two off the allowance.
    const short allowance = strict ? short(2) : short(Vb::CInt(20.0f - 2.0f * rise));
    const short limit = short(Vb::CInt(double(allowance) + double(gChillerSetPt)));
    gCoolantTc3Kept = tc3;
    return tc3 < float(limit);
}

// The heater steps check the coolant on every cycle and, strictly, before switching on.
bool HeaterStepCoolantOk(bool strict) { return CoolantFlowOk(strict); }

// The module paces calibration cycles itself: acquisition runs on through the prompt.
void HoldReadsForVoltageStart() {}
void ResumeReadsAfterVoltageStart() {}

// Up in four steps with events let in; the over-temperature input is not read here.
void RampToFirstCurrentLevel(float level) {
    struct Step {
        float share, waitSeconds;
    };
    for (const Step& step : {Step{0.1f, 0.2f}, Step{0.5f, 0.4f}, Step{0.75f, 0.4f}, Step{1.0f, 0.4f}}) {
        float command = step.share * level;
        modUtils::WriteAnalogCommand(command, 0);
        modUtils::Delay(step.waitSeconds);
    }
}

float MaxTcOffsetChange() { return 6.0f; }

QString ExcessiveAdjustmentText() {
    return QStringLiteral("Thermocouple parameter adjustment is excessive and aborted.");
}

QString GaugeScalesText(const QString& format) {
    return "gScale(13),(14)= " + Vb::Format(gscale[kGs_LVDToffset], format) + " , " +
           Vb::Format(gscale[kGs_HeadCompliance], format);
}

}  // namespace modTcCal

// The chiller is left as it is and acquisition runs on.
bool CalibrationTab::StartHeaterStep(int, short target) {
    gCalibState = target;
    return true;
}

// The PCM choice stays as it was.
void CalibrationTab::SettlePcmChoice() {}

void CalibrationTab::RequestBaselineReTick() {}

// The older window has no diagnostic-package button.
void CalibrationTab::EnableDiagnosticPackageButton() {}

CalibrationTab::TcHowToWiring CalibrationTab::ThermocoupleHowToWiring() {
    return {QStringLiteral("   a) Connect the Refcalor to the top-cover interface connector."),
            QStringLiteral("   b) Connect the TC Calibrator to a PC serial or USB port."),
            QStringLiteral("   f) Reconnect 25D top connector with fastening screws."),
            QStringLiteral("      (This takes about 30-40 minutes total for the 3 TCs.)")};
}
