#pragma once
// The system parameter file "VEVUravized.dat": the instrument's model, serial
// number, limits, options, operator password, calibration scale factors and
// nonlinear gauge table, mirrored in SysParams, gscale and gLdtTable
// (core/globals.h). Read once at start-up, rewritten whole whenever a value changes.
#include <QString>

// ---- SysParams indices, one per key of [SysParams] (and LDTpts of [LDTdata]) ------
constexpr int kSp_TesterModel = 0;
constexpr int kSp_TestSampleArea = 1;
constexpr int kSp_CylinderArea = 2;
constexpr int kSp_SerialNumber = 3;
constexpr int kSp_CalibrationDate = 4;  // text
constexpr int kSp_Units = 5;
constexpr int kSp_ThicknessData = 6;
constexpr int kSp_BatchType = 7;
constexpr int kSp_SampleTemp = 8;
constexpr int kSp_ChillerMin = 9;
constexpr int kSp_ChillerMax = 10;
constexpr int kSp_ChillerDefaultTemp = 11;
constexpr int kSp_ChillerFixedTemp = 12;  // always 1
constexpr int kSp_ChillerControl = 13;
constexpr int kSp_Password = 14;  // text: a password hash (or an older file's plain password)
constexpr int kSp_PDFdataWrite = 15;
constexpr int kSp_AccuracyOption = 16;
constexpr int kSp_GaugeNullTemp = 17;
constexpr int kSp_SleeveExpiration = 18;
constexpr int kSp_LDTpts = 20;          // key LDTpts of [LDTdata]
constexpr int kSp_MoistureSensor = 21;  // key "Moisture Sensor"
constexpr int kSp_PcomSlope = 22;
constexpr int kSp_PcomOffset = 23;
constexpr int kSp_PfbakSlope = 24;
constexpr int kSp_PfbakOffset = 25;
constexpr int kSp_EnclosureSensor = 26;
constexpr int kSp_NoFlowSensorSwitch = 27;
constexpr int kSp_Batch = 28;  // 28..33: the six batch values (texts)
constexpr int kSp_BatchCount = 6;

// ---- gscale indices ([ScaleData] Scale1..Scale15, the older program also Scale0 and
// Scale16; 6 to 8 unused) ----------------------------------------------------------------
constexpr int kGs_VSense = 1;
constexpr int kGs_ISense = 2;
constexpr int kGs_SlopeT1 = 3;   // 3..5: thermocouples 1..3
constexpr int kGs_OffsetT1 = 9;  // 9..11: thermocouples 1..3
constexpr int kGs_LVDTslope = 12;
constexpr int kGs_LVDToffset = 13;
constexpr int kGs_HeadCompliance = 14;
constexpr int kGs_LVDTserial = 15;
constexpr int kGs_Count = 15;
constexpr int kGs_OlderLast = 16;  // the older program's last key

constexpr int kLdtMaxPoints = 21;

namespace modFileUtils {

// The file's name without ".dat" as this program spells it: "VEVUravized", the older
// program "VEVUraVized" (the same file: names are compared without regard to case).
QString SysFileStem();
// The [ScaleData] keys this program reads and writes: Scale1..Scale15, the older program
// Scale0..Scale16.
int FirstScaleKey();
int LastScaleKey();
// After the chiller's default or fixed temperature key, read or written: the fixed set
// point is always on; the older program keeps the option as stored.
void SettleChillerFixedTemp();

// The main file (an existing entry of another letter case is used as it is).
QString SysFilePath();

// read True reads the main file (or, with backup, the backup of the present
// SerialNumber) into the tables; False writes the tables into it, keeping in place
// what the file holds that the program does not know. Writing does nothing in
// limited operation, and nothing (false) after a read that failed part-way until a
// read succeeds. A read that finds keys missing or unreadable uses them as 0 (or
// empty) and names them to the operator once; no backup is written (false) from the
// tables it leaves until a read finds the file whole. False on a missing file when
// reading (after telling the operator) or on any error (reported).
// A caller that cannot go on without the file says so (kEndsProgram): the failure is then the
// program's end, begun before its report shows (BeginFatalEnd), so that an end request while the
// report waits still ends as the failure; the caller ends the program once it returns.
enum class SysFileFailure { kReported, kEndsProgram };
bool ReadWriteSysFile(bool read, bool backup = false, SysFileFailure failure = SysFileFailure::kReported);

// add True appends " : " and the label of the index (the older program labels 0
// "-unused-"); False cuts the text before
// its first " : " (texts of three characters or more).
void ScaleDataLabel(short index, QString& value, bool add);

// One key of an INI-style file: at most 99 characters, "" when missing.
QString ReadIniValue(const QString& file, const QString& section, const QString& key);
// Writes one key; false when the file could not be written.
bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value);

// The text a SysParams element is written as.
QString SysParamTextForm(int index);

// True when entry is the operator password of full operation.
bool PasswordMatches(const QString& entry);

}  // namespace modFileUtils
