#pragma once
// The program-wide state that the core owns, declared once. Each global keeps the
// name the rest of the program knows it by; its meaning is noted beside it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

// ---- System parameter file (VEVUravized.dat) -------------------------------------
constexpr int kSysParamCount = 34;
// One element per key of [SysParams]: a double, or a text for CalibrationDate,
// Password and the six batch values. ChillerMin and ChillerMax that the file leaves out
// hold nothing, and empty or not numeric ones their text, for the Start to name. Use
// SysParamNum / SysParamText to read: a text that is no finite number reads as 0.
extern std::array<QVariant, kSysParamCount> SysParams;
double SysParamNum(int index);
QString SysParamText(int index);

extern std::array<float, 17> gscale;                    // calibration scale factors 0..16 ([ScaleData])
extern std::array<std::array<float, 21>, 3> gLdtTable;  // [column 0..2][point 0..20] ([LDTdata])
extern int gSerialNumber;                               // rounded copy of SerialNumber
extern short gPressKit;                                 // installed pressure-range kit 0..3
// False from a read of a parameter file that failed part-way until a read succeeds:
// the tables may then be half-read, and no parameter file is written from them.
extern bool gbSysTablesWhole;
// The keys the last read of a parameter file found missing or unreadable, read as 0 (or
// empty): while there are any, no backup is written from the tables, so a damaged file
// never replaces the good copy.
extern QStringList gSysReadGaps;

// ---- Model constants (set from TesterModel) --------------------------------------
extern std::array<float, 25> gConst;
extern std::array<std::array<float, 2>, 4> gPressKits;  // [kit][0 area in², 1 force offset]
extern std::array<float, 2> gEquilibLimit;              // by AccuracyOption
extern bool gbSecondModel;
extern bool gbNewSeries;

// ---- Program and operation mode ---------------------------------------------------
extern QString gsVersion;     // "v" + major + "." + minor + "." + revision
extern bool gbFullOperation;  // False in limited operation: the parameter file is not written
extern bool gbDemoMode;
extern bool gbStartingUp;
extern float gFixedPower;
extern bool gbGaugeQual;

// ---- Folders and files (each folder path ends with a separator) -------------------
extern QString gsAppPath;
extern QString gsCommonDataPath;
extern QString gsLogPath;
extern QString gsHelpFile;
extern QString gsDataFolder;
extern QString gsDataFileName;
extern QString gsDataFilePath;
extern QString gsBaseLineFile;

// ---- Test and calibration state ---------------------------------------------------
// -2 ready, -1 initialise, 0 start, 1 power up, 2 heating, 20 waiting for the chiller,
// 3 equilibrium search, 4 final averaging, 5 finished, -5 aborted.
extern short gTestState;
extern bool gbCalib;
extern short gCalibState;  // 10 idle
extern short gTcCalStep;
extern short gPressRegCalState;
extern bool gbUserAbort;  // the operator cancelled the last modal step window

// ---- Requests (set by buttons, acted on by the next tick) -------------------------
extern bool gbStartRequest;
extern bool gbStopRequest;
extern bool gbExitRequest;
extern bool gbTerminatePending;

// ---- Units, ambient and selections --------------------------------------------------
extern bool gbEnglishUnits;
extern float gAmbientTemp;
extern float gAmbientDewPt;
extern float gAmbientRH;
extern bool gbAmbientValid;
extern float gMinTestTemp;
extern short gChillerType;          // -1 none, 0 Merlin M25, 1 Thermoflex 900, 2 Lytron Kodiak, 3 PolyScience
extern short gTcCalType;            // 0..3 serial calibrators, 4 manual
extern short gChillerDefaultSetPt;  // °C; 0 until the first set-point check takes ChillerDefaultTemp

// Puts every global above back to its start value (tests).
void ResetCoreGlobals();
