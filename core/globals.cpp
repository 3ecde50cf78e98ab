#include "core/globals.h"

std::array<QVariant, kSysParamCount> SysParams;
std::array<float, 16> gscale{};
std::array<std::array<float, 21>, 3> gLdtTable{};
int gSerialNumber = 0;
short gPressKit = 0;
bool gbSysTablesWhole = true;

std::array<float, 25> gConst{};
std::array<std::array<float, 2>, 4> gPressKits{};
std::array<float, 2> gEquilibLimit{};
bool gbSecondModel = false;
bool gbNewSeries = false;

QString gsVersion;
bool gbFullOperation = false;
bool gbDemoMode = false;
bool gbStartingUp = false;
float gFixedPower = 0;
bool gbGaugeQual = false;

QString gsAppPath;
QString gsCommonDataPath;
QString gsLogPath;
QString gsHelpFile;
QString gsDataFolder;
QString gsDataFileName;
QString gsDataFilePath;
QString gsBaseLineFile;

short gTestState = -2;
bool gbCalib = false;
short gCalibState = 10;
short gTcCalStep = 0;
short gPressRegCalState = 0;

bool gbStartRequest = false;
bool gbStopRequest = false;
bool gbExitRequest = false;
bool gbTerminatePending = false;

bool gbEnglishUnits = true;
float gAmbientTemp = 0;
float gAmbientDewPt = 0;
float gAmbientRH = 0;
bool gbAmbientValid = false;
float gMinTestTemp = 0;
short gChillerType = -1;
short gTcCalType = 0;
short gChillerDefaultSetPt = 18;

double SysParamNum(int index) {
    const QVariant& v = SysParams.at(index);
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
    return v.toDouble();
}

QString SysParamText(int index) { return SysParams.at(index).toString(); }

void ResetCoreGlobals() {
    SysParams.fill(QVariant());
    gscale.fill(0);
    for (auto& col : gLdtTable) col.fill(0);
    gSerialNumber = 0;
    gPressKit = 0;
    gbSysTablesWhole = true;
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
    gbStartRequest = gbStopRequest = gbExitRequest = gbTerminatePending = false;
    gbEnglishUnits = true;
    gAmbientTemp = gAmbientDewPt = gAmbientRH = gMinTestTemp = 0;
    gbAmbientValid = false;
    gChillerType = -1;
    gTcCalType = 0;
    gChillerDefaultSetPt = 18;
}
