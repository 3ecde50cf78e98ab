#pragma once
// What the core, the instrument layer and the sequencer use of the test data,
// baseline, surface-evaluation and macro procedures: the writer at the end of a
// test, the readers at its start, and the shared tables they fill. The data module
// installs its implementation; tests a recording fake; without either the calls go
// to null services that read and write nothing and report failure.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

// Baseline tests: [n][1] heater power (W), [n][2] RA in the area unit in use, for
// section "Test #" n = 1..30; row 0 and column 0 unused.
extern std::array<std::array<float, 3>, 31> gBaselineTable;

// Surface evaluation: [0] -1 when one is needed, else 0; [1] grade of the last one (0 A .. 4 F).
extern std::array<short, 2> gSurfaceEval;

// One stored macro test, indexed like the macro-file keys (7 CoreTargetTemp, 8 ChillerSetPt).
constexpr int kMacroParamCount = 15;
extern std::array<QVariant, kMacroParamCount> gMacroParams;
// Slots of gMacroParams, one per key of a macro-file section.
enum MacroParam : int {
    kMacroComment = 0,
    kMacroRA = 1,
    kMacroSampleTemp = 2,
    kMacroContactPressure = 3,
    kMacroSampleThickness = 4,
    kMacroThicknessMode = 5,
    kMacroHeatingPower = 6,
    kMacroCoreTargetTemp = 7,
    kMacroChillerSetPt = 8,
    kMacroApparentThermalK = 9,
    kMacroAccuracyTolerance = 10,
    kMacroPCMBakeTime = 11,
    kMacroPCMMeltTemperature = 12,
    kMacroPressureBatch = 13,
    kMacroFileLock = 14,
};

// Batch results [quantity 1..3: RA, thickness, apparent k][batch step 1..6][source 0 parent
// values of a macro test, 1 this test]; index 0 of the first two unused.
extern std::array<std::array<std::array<float, 2>, 7>, 4> gBatchResults;

// The macro names of the current units' macro file, sorted without regard to case.
extern QStringList gMacroListing;

// Unit system of the data file last read for a plot.
extern bool gbPlotEnglishUnits;

void ResetTestDataGlobals();  // tests

class TestDataServices {
  public:
    virtual ~TestDataServices() = default;
    // modFileUtils: in test state 5 writes the result as the next section of the data
    // file (with copies and reports); True on success or when there was nothing to write.
    virtual bool WriteDataToFile(bool hobbs) = 0;
    virtual float GetLastTestPower() = 0;  // watts of the last saved test
    // Reads the selected baseline into gBaselineTable; False when the test must not start.
    virtual bool ReadBaseLineFile() = 0;
    // Appends a block to the baseline check file under way; False (after its message) when
    // it cannot be written.
    virtual bool SaveBLCheck(float r20, float r30, float rr20, float rr30, float ratio23, float limit) = 0;
    virtual QString GetBLCheckFileName() = 0;
    // Gives a baseline whose last point is saved, and its check file, their names. True when
    // the baseline is whole under its name, `told` then holding what else failed (or empty);
    // False, with `told` saying why, when it was not kept (data/baseline_file.h).
    virtual bool CompleteBaselineFiles(QString* told) = 0;
    // read False: appends the evaluation of the finished surface test.
    virtual bool okReadWriteSurfaceEval(bool read) = 0;
    virtual void MakeMacroListing() = 0;  // fills gMacroListing
    virtual void ParseMacroLists() = 0;   // fills the parent values (source 0) of gBatchResults
    // Reads a data file for a plot: x, y and accuracy fraction per point; sets gbPlotEnglishUnits.
    virtual bool ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y,
                                  QVector<float>& z, QString& errText) = 0;
    // modUtils: for a macro test, the measured thickness against the macro's; on a
    // mismatch it shows its message, ends the test and returns False.
    virtual bool OkMacroSampleThickness() = 0;
};

TestDataServices& testDataSvc();
void SetTestDataServices(TestDataServices* data);  // nullptr: the null services

// Windows shown through the prompt port:
//
//   name                      shown     args               result
//   "frmSurfaceQualResults"   modal     ForDataEval (bool)  none; True shows the grade of the surface
//   evaluation "frmMacroDataCompare"     modeless  -                   none; compares gBatchResults with the
//   parent values
