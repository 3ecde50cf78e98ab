#pragma once
// The coded test log: every part of the program reports what happens as one call
// with a record code and a text; the code decides the wording of the line, what is
// added to it and whether it is written at all. Lines go to "TestLog.txt" in the log
// folder (code 9 to "ChillerLog.txt"); each launch rotates the log through 20 copies.
#include <QString>
#include <functional>

namespace modFileUtils {

constexpr short kTl_Launch = 0;
constexpr short kTl_Status = 1;
constexpr short kTl_InitTc1Target = 2;
constexpr short kTl_NewTc1Target = 3;
constexpr short kTl_ChillerTemp = 4;
constexpr short kTl_BaseTemp = 5;
constexpr short kTl_Tc1AboveMax = 6;
constexpr short kTl_TjAboveMax = 7;
constexpr short kTl_Dated = 8;
constexpr short kTl_ChillerLog = 9;
constexpr short kTl_ChillerError = 10;
constexpr short kTl_SampleTemp = 11;
constexpr short kTl_Elapsed = 12;
constexpr short kTl_Timed = 13;
constexpr short kTl_StateChange = 14;
constexpr short kTl_Convergence = 15;
constexpr short kTl_Heaters = 16;
constexpr short kTl_TestStart = 17;
constexpr short kTl_TestFinished = 18;
constexpr short kTl_StatusAlways = 19;
constexpr short kTl_CalcRestimates = 20;
constexpr short kTl_Power = 21;
constexpr short kTl_Plain = 22;
constexpr short kTl_MacroCreated = 23;
constexpr short kTl_NoMacro = 24;  // 24..29: the reasons no macro file was created

// Writes one record. Never throws; a failure is reported to the operator.
void TestLog(short code, const QString& text);
// Whether the test log writes in calibration mode: only in gauge zeroing (step 3); the
// older program never does.
bool CalibrationStepLogged();
// The line written ahead of a new Tc1 target from the text given with it ("" for none);
// the older program writes none.
QString TextAheadOfNewTc1Target(const QString& text);

// The running test's values that records print. The sequencer owns them and installs
// a source that reads its globals; without one every value reads 0 or empty.
struct TestLogValues {
    QString elapsedMinText;    // gElapsedMinText: elapsed test minutes, one decimal
    float tc1Target = 0;       // gTc1Target, °C
    float tc1Mean20 = 0;       // gReadings row 4 (mean of 20), Tc1
    float stagePower = 0;      // gPowerReadings at the test stage + 1
    float powerCmd = 0;        // gPowerCmd, W
    bool heatersOn = false;    // gbHeatersOn
    float chillerSetPt = 0;    // gChillerSetPt, °C
    short batchIndex = 0;      // gBatchIndex
    bool pcmTest = false;      // gbPCMTest
    float pcmMeltTemp = 0;     // gPCMMeltTemp, °C
    float pcmMeltMinutes = 0;  // gPCMMeltMinutes
};
void SetTestLogValuesSource(std::function<TestLogValues()> source);  // empty: all zero

// Start-up: until the launch record rotates the logs, a report must not land in the
// previous run's log, so nothing is written before it.
void HoldTestLogUntilLaunch();

// Forgets what the log remembers between calls, as at program start (tests).
void ResetTestLogState();

}  // namespace modFileUtils
