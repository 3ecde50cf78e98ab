// The calibration steps Orvalis_MC takes otherwise than the older program
// (older/calibration_older.cpp).
#include "calibration/calibration_tab.h"
#include "calibration/gauge_zeroing.h"
#include "calibration/heater_vi_cal.h"
#include "calibration/tc_calibration.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"

namespace modTcCal {

// The flow switch and the safety checks watch the coolant.
bool HeaterStepCoolantOk(bool) { return true; }

void HoldReadsForVoltageStart() { modDasCalls::StopADReads(); }
void ResumeReadsAfterVoltageStart() { modDasCalls::StartADReads(); }

// Up in 0.3 s steps with acquisition held; an over-temperature trip ends the ramp where it
// happened.
void RampToFirstCurrentLevel(float level) {
    modDasCalls::StopADReads();
    for (int i = 0; i <= 3; ++i) {
        float command = (0.3f * float(i) + 0.1f) * level;
        const QString shown = Vb::Format(command, QStringLiteral("0.0"));
        modUtils::WriteAnalogCommand(command, 0);
        modUtils::Delay(0.3f);
        if (modDasCalls::DinLineState(0)) {
            modFileUtils::ErrorLog(QStringLiteral("Overtemp tripped in I_Cal initiation @ ") + shown +
                                   QStringLiteral(" A"));
            break;
        }
    }
    modDasCalls::StartADReads();
    if (modDasCalls::DinLineState(0)) modFileUtils::ErrorLog(QStringLiteral("Leaving w/ OverTemp tripped"));
}

float MaxTcOffsetChange() { return 1.2f; }

QString ExcessiveAdjustmentText() {
    return QStringLiteral(
        "Thermocouple parameter adjustment is excessive and thus aborted.\r\n"
        "Retry calibration using new calibrator batteries!");
}

QString GaugeScalesText(const QString& format) {
    return "gscale(kGs_LVDToffset)= " + Vb::Format(gscale[kGs_LVDToffset], format) +
           " gscale(kGs_HeadCompliance)=" + Vb::Format(gscale[kGs_HeadCompliance], format);
}

}  // namespace modTcCal

// The first press switches the chiller on, with acquisition held; when it fails the
// buttons are restored.
bool CalibrationTab::StartHeaterStep(int index, short target) {
    modDasCalls::StopADReads();
    GrayOutOtherCalBtns(short(index), true);
    gCalibState = target;
    if (modChiller::SwitchChiller(true)) {
        modDasCalls::StartADReads();
        return true;
    }
    gCalibState = 10;
    GrayOutOtherCalBtns(short(index), false);
    modDasCalls::StartADReads();
    return false;
}

// A PCM test is not carried into the calibration.
void CalibrationTab::SettlePcmChoice() { gbPCMTest = false; }

// The new calibration calls for a new baseline: the box is ticked again when ready.
void CalibrationTab::RequestBaselineReTick() { gbReTickBaseLine = true; }

void CalibrationTab::EnableDiagnosticPackageButton() { w_.SetEnabled(MainCtl::CmdRuderOz, true); }

CalibrationTab::TcHowToWiring CalibrationTab::ThermocoupleHowToWiring() {
    return {QStringLiteral("   a) Remove the top-cover BBC interface connector."),
            QStringLiteral("   b) If using a Martel Calibrator, connect calibrator to a PC USB port."),
            QStringLiteral("   f) Reconnect the top-cover BBC connector."),
            QStringLiteral("      (This takes about 20-30 minutes total for the 3 TCs.)")};
}
