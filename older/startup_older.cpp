// The older program's own start-up steps.
#include "core/folders.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "ui/startup.h"

namespace modControl {

QString VersionText() {
    // The major number is formatted "#": no digit for 0.
    return "v" + Vb::Format(ORVALIS_VERSION_MAJOR, "#") + "." + Vb::Format(ORVALIS_VERSION_MINOR, "0") + "." +
           Vb::Format(ORVALIS_VERSION_REVISION, "0");
}

QString MainProcedureName(const QString&) { return QStringLiteral("modControl.Main"); }

// The older models have no surface test.
void CopyDataFilesAtStart() {
    modFileUtils::CopyBaseLineFile();
    modFileUtils::CopyCalibrationFiles();
}

void ChooseEnclosureSensor() {
    if (SysParamNum(kSp_EnclosureSensor) != 0 &&
        MsgBox(QStringLiteral("Do you want to use the instrumented safety-enclosure?"), Vb::vbYesNo,
               QStringLiteral("Safety-Enclosure Selection")) == Vb::vbNo)
        SysParams[kSp_EnclosureSensor] = 0.0;
}

void StartElapsedTimeAndThicknessAdjustment() {}

void StartThicknessAdjustment() {}

// The default set point is applied first and a refused one is only reported; the operator
// may then give up a FIXED set point.
void SwitchChillerOnForReadyState() {
    if (!modChiller::SwitchChiller(true, true)) modUtils::ResetChillerToManual();
    if (!modUtils::ChillerSetOk(gChillerDefaultSetPt))
        MsgBox(QStringLiteral("Chiller Setpoint Problem."), Vb::vbCritical);
    if (gbFullOperation && SysParamNum(kSp_ChillerFixedTemp) == 1 &&
        MsgBox(QStringLiteral(
                   "Chiller setpoint was previously set to FIXED. Do want to maintain this selection?"),
               Vb::vbYesNo, QStringLiteral("Chiller Setting Verification")) == Vb::vbNo)
        SysParams[kSp_ChillerFixedTemp] = 0.0;
}

void ApplyDefaultChillerSetPointForReadyState() {}

}  // namespace modControl
