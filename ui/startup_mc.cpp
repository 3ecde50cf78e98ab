// Orvalis_MC's own start-up steps; the older program has its own (older/startup_older.cpp).
#include "core/folders.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/state_machine.h"
#include "sequencer/termination.h"
#include "sequencer/thickness_adjustment.h"
#include "ui/startup.h"

namespace modControl {

// Joins the three build numbers: major 2, minor 1 and revision 7 give "v2.1.7".
QString VersionText() {
    return QStringLiteral("v%1.%2.%3")
        .arg(ORVALIS_VERSION_MAJOR)
        .arg(ORVALIS_VERSION_MINOR)
        .arg(ORVALIS_VERSION_REVISION);
}

// The trace follows a space, so phases A to D reached give "modControl.Main ABCD".
QString MainProcedureName(const QString& trace) { return "modControl.Main " + trace; }

void CopyDataFilesAtStart() {
    modFileUtils::CopyBaseLineFile();
    modFileUtils::CopySurfaceEvalFiles();
    modFileUtils::CopyCalibrationFiles();
}

// Orvalis_MC offers no enclosure choice at start-up.
void ChooseEnclosureSensor() {}

void StartElapsedTimeAndThicknessAdjustment() {
    modUtils::ElapsedTime(true);
    modUtils::SetThickTempAdj(true);
}

void StartThicknessAdjustment() { modUtils::SetThickTempAdj(true); }

void SwitchChillerOnForReadyState() {
    // A chiller that does not switch on is put back to manual control, and the ready state goes
    // on.
    if (!modChiller::SwitchChiller(true)) modUtils::ResetChillerToManual();
}

void ApplyDefaultChillerSetPointForReadyState() {
    // An accepted set point returns here; any other ends the session after a critical message.
    if (modUtils::ChillerSetOk(gChillerDefaultSetPt)) return;
    ShowFatalMessage(QStringLiteral("Terminal Chiller Setpoint Conflict: Session aborted."),
                     Vb::vbCritical | Vb::vbOKOnly);
    modUtils::TerminateSession();
}

}  // namespace modControl
