/*
 * Defines the program core's shared global state and the system parameter table, with readers for
 * the table and a reset that gives most of these globals their start values. The reset is handed
 * to RegisterGlobals during static initialisation.
 */
#include "core/globals.h"

#include <cmath>

#include "platform/global_state.h"

std::array<QVariant, kSysParamCount> SysParams;
std::array<float, 17> gscale;
std::array<std::array<float, 21>, 3> gLdtTable;
int gSerialNumber;
short gPressKit;
bool gbSysTablesWhole;
QStringList gSysReadGaps;

std::array<float, 25> gConst;
std::array<std::array<float, 2>, 4> gPressKits;
std::array<float, 2> gEquilibLimit;
bool gbSecondModel;
bool gbNewSeries;

QString gsVersion;
bool gbFullOperation;
bool gbDemoMode;
bool gbStartingUp;
float gFixedPower;
bool gbGaugeQual;

QString gsAppPath;
QString gsCommonDataPath;
QString gsLogPath;
QString gsHelpFile;
QString gsDataFolder;
QString gsDataFileName;
QString gsDataFilePath;
QString gsBaseLineFile;

short gTestState;
bool gbCalib;
short gCalibState;
short gTcCalStep;
short gPressRegCalState;
bool gbUserAbort;

bool gbStartRequest;
bool gbStopRequest;
bool gbExitRequest;
bool gbTerminatePending;

bool gbEnglishUnits;
float gAmbientTemp;
float gAmbientDewPt;
float gAmbientRH;
bool gbAmbientValid;
float gMinTestTemp;
short gChillerType;
short gTcCalType;
short gChillerDefaultSetPt;

double SysParamNum(int index) {
    const QVariant& v = SysParams.at(index);
    if (v.typeId() == QMetaType::QString) {
        const double d = v.toString().trimmed().toDouble();
        return std::isfinite(d) ? d : 0;
    }
    return v.toDouble();
}

QString SysParamText(int index) { return SysParams.at(index).toString(); }

// Leaves gsVersion, gsAppPath, gsCommonDataPath, gsLogPath and gsHelpFile as they are; every other
// global defined here gets its start value. gbSysTablesWhole starts true, with no recorded read
// gaps.
void ResetCoreGlobals() {
    SysParams.fill(QVariant());
    gscale.fill(0);
    for (auto& col : gLdtTable) col.fill(0);
    gSerialNumber = 0;
    gPressKit = 0;
    gbSysTablesWhole = true;
    gSysReadGaps.clear();
    gConst.fill(0);
    for (auto& kit : gPressKits) kit.fill(0);
    gEquilibLimit.fill(0);
    gbSecondModel = gbNewSeries = false;
    gbFullOperation = gbDemoMode = gbStartingUp = gbGaugeQual = false;
    gFixedPower = 0;
    gsDataFolder.clear();
    gsDataFileName.clear();
    gsDataFilePath.clear();
    gsBaseLineFile.clear();
    gTestState = -2;
    gbCalib = false;
    gCalibState = 10;
    gTcCalStep = 0;
    gPressRegCalState = 0;
    gbUserAbort = false;
    gbStartRequest = gbStopRequest = gbExitRequest = gbTerminatePending = false;
    gbEnglishUnits = true;
    gAmbientTemp = gAmbientDewPt = gAmbientRH = gMinTestTemp = 0;
    gbAmbientValid = false;
    gChillerType = -1;
    gTcCalType = 0;
    gChillerDefaultSetPt = 0;  // not chosen yet: the first set-point check takes ChillerDefaultTemp
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetCoreGlobals);
