/*
 * Holds the calibration's shared state, says when the required steps are done, and registers
 * ResetCalibrationStepGlobals with RegisterGlobals, which puts every value back to its start.
 */
#include "calibration/calibration_globals.h"

#include "platform/global_state.h"

std::array<bool, 7> gCalDone;
CalWork gCalWork;
short gTcCalChannel;
std::array<float, 6> gIcalLevels;
std::array<QString, 21> gVCalLines;
std::array<QString, 21> gICalLines;
short gICalNextLine;
QString gCalFilePath;

bool CalibrationFinished() {
    // Slot 2 (gauge zeroing) and slot 6 are skipped. Each of the other five must be set for a true
    // result.
    for (int i : {0, 1, 3, 4, 5})
        if (!gCalDone[size_t(i)]) return false;
    return true;
}

void ResetCalibrationStepGlobals() {
    gCalDone.fill(false);
    gCalWork = CalWork();
    gTcCalChannel = 0;
    gIcalLevels.fill(0);
    gVCalLines.fill(QString());
    gICalLines.fill(QString());
    gICalNextLine = 7;
    gCalFilePath.clear();
}

[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetCalibrationStepGlobals);
