#pragma once
// The sequencer's globals, one block per concern. Each block states its start values
// once, in its own reset procedure, registered with RegisterGlobals.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "core/logs.h"            // modFileUtils::TcErrorTable
#include "sequencer/power_law.h"  // PowerLaw::SearchCommands

// ---- Read-set processing ----
// Converted thermocouple readings, °C: [column 3..5 = Tc1..Tc3][row 0 newest .. 29].
extern std::array<std::array<float, 31>, 6> gTcHistory;
// Averaged thermocouple readings, °C: [column 1..3 = Tc1..Tc3][row]: rows 0 and 1 the
// latest reading, 2..5 the means of the 4, 10, 20 and 30 newest. A test reads the row
// of its stage.
extern std::array<std::array<float, 6>, 4> gReadings;
// Heater sense volts, unscaled: [column 1 voltage, 2 current][row 0 newest .. 19].
extern std::array<std::array<float, 31>, 3> gVIHistory;
// Heater voltage (V, column 1) and current (A, column 2) by row as gReadings; row 5 = row 4.
extern std::array<std::array<float, 6>, 3> gVIReadings;
// Heater power, W: element r + 1 from gVIReadings row r (2 latest .. 5 the 20-means; 6 = 5).
extern std::array<float, 7> gPowerReadings;
extern float gGaugedThickness;  // thickness from the gauge at the last tick (inch, or cm)
extern float gThickness;        // thickness in use (inch, or cm)
extern float gGaugeRaw;         // gauge reading before compliance and nonlinearity (inch)
extern float gGaugeLinear;      // thickness before the nonlinear table's correction (inch)
// Head temperature (°C, mean of the Tc1 and Tc2 30-means) and the second of the day it was taken.
extern std::array<float, 2> gHeadTempRecord;
// Thermocouple samples and means of the last block, for the hi-limit trip's log.
extern modFileUtils::TcErrorTable gTcErrTable;

// Fields of the utilities' record that the read-set processing and the thickness
// adjustment keep between ticks.
struct UtilState {
    short LastCalibState;  // calibration step seen at the previous calibration dispatch
    float LastPowerCmd;    // power command seen by the previous UpdateVIT
    short InvalidTcCount;  // consecutive ticks on which the thermocouple readings were held
    short ThickAdjStep;    // increments in the thickness adjustment's window
    float ThickAdjSum;     // sum of all increments since the reset, inch
    int32_t ThickAdjDue;   // second of the day of the next adjustment update
    // Safety checks.
    std::array<short, 21> FaultCounts{};  // sightings of each abort type since a clean CheckVIP
    // Abort types told the operator that have not cleared since: what was told (1; the
    // thermocouple channel for type 6), 0 when nothing is.
    std::array<short, 21> FaultTold{};
    bool OverTempTold{};    // the over-temperature abort was told and the core has not cooled since
    short HiLimitCount{};   // flowing-coolant checks in a row during the PCM pre-heat
    float CoolantR{};       // coolant-path resistance of the coolant band, K/W
    float CoolantRPower{};  // power command CoolantR was taken at, W
    std::array<short, 4> CoolantStateHistory{};  // raw coolant-band states, newest first
    short LastCoolantState{};                    // confirmed coolant-band state
    std::array<float, 5> Tc3History{};           // flow detector's Tc3 readings, newest first
    short Tc3Count{};                            // readings the flow detector holds, at most 4
    short CoolantErrCode{};                      // code of the coolant error dialog's next display
};
extern UtilState gUtilState;

extern float gThickTempAdj;                      // thermal-expansion adjustment of the gauge, inch
extern std::array<float, 201> gThickAdjHistory;  // 0: settled part; 1..ThickAdjStep: increments, oldest first

// Ticks spent in each test state, indexed gTestState + 5 (states -5 to 50).
constexpr int kStateTickSlots = 56;  // states -5 .. 50
extern std::array<int32_t, kStateTickSlots> gStateTicks;
extern float gCyclePeriod;   // measured tick period, s
extern int32_t gElapsedSec;  // test seconds

void ResetReadSetProcessingGlobals();

// ---- Test state machine ------------------------------------------------------------
extern int32_t gStage2Limit;                   // s of heating before the search
extern int32_t gStage3Limit;                   // s of search before the time rules
extern int32_t gStage4Time;                    // s of final averaging
extern int32_t gStage4Deadline;                // time of day (s) averaging may end
extern QString gElapsedMinText;                // test minutes, "0.0"
extern QDateTime gTestStartTime;               // when the test clock was reset
extern std::array<float, 8> gCoreTempHistory;  // Tc1 of each tick, [0] newest
extern std::array<float, 6> gBaseTempHistory;  // Tc3 30-means, one per 60 ticks, [1] newest
extern bool gbTermDialogShown;                 // the termination dialog is showing
void ResetStateMachineGlobals();

// Time in a state: its tick count times the measured period (s).
double TimeInState(short state);

// ---- Targets and results ------------------------------------------------------------
extern float gTc1Target;         // heater block (Tc1) target, °C
extern float gFinalR;            // thermal resistance of the test, K/W
extern bool gbNoFlow;            // the software no-flow detector's finding
extern float gFinalRA;           // RA of the sample, K-in^2/W or K-cm^2/W
extern QString gCalcRestimates;  // ",heat loss,interface RA,set point" of the finished test
extern float gKThickness;        // thickness the apparent k is computed with (inch, or cm)
// Thermal network terms of the last CalcNetworkR, K/W (gNetRTotal is with the power loop).
extern float gNetRCoreToSample;     // Tc1 to the middle of the sample
extern float gNetRHeaterToSample;   // heater to the middle of the sample
extern float gNetRSampleToCoolant;  // middle of the sample to coolant
extern float gNetRRatio;            // sample-to-coolant over core-to-sample
extern short TempComd;              // commanded sample temperature, °C
extern short gPCMMeltTemp;          // melt temperature of the PCM bake, °C
void ResetTargetGlobals();

// ---- Power loop and equilibrium ----
constexpr int kPowerHistMaxRows = 810;
constexpr int kConvergenceSlots = 15;

extern float gPowerCmd;  // heater power command, W
extern float gTslope;    // core target minus the latest core reading, K
// Power and temperature history, rows 1..gPowerHistRows filled oldest first; columns
// 1 elapsed s, 2 gTslope, 3 gPowerCmd, 4 gThickness, 5 Tc1 - Tc3 of the 4-means.
extern modFileUtils::PowerHistoryTable gPowerHistory;
extern short gPowerHistRows;
extern float gPowAve;  // mean power command of the last 6 history rows, W
// What the power loop carries from tick to tick for the whole run. The ready state
// clears the integral and the two per-test flags; initialise and start clear linear
// control and its log flag; a new history clears the last logged power.
struct PowerLoopState {
    float integral;         // I of the law, K·s
    bool linearControl;     // the proportional-integral law is running
    float previousPower;    // the command of the previous tick, W
    bool initialiseDone;    // the initialising call has run in this test
    bool correctionDone;    // the sample-temperature correction has run in this test
    bool linearLogged;      // the start of linear control has been logged
    float lastLoggedPower;  // power of the last power record, W
    // The equilibrium search's commands, for the power held through the final averaging;
    // cleared by the law's tick in any other state and once that power is taken.
    PowerLaw::SearchCommands searchCommands;
};
extern PowerLoopState gPowerLoop;
extern float gConvergence;  // mean of the convergence history, %; 15 = not converged
extern std::array<float, kConvergenceSlots> gConvergenceHistory;  // slot 0 newest; never cleared
// Read here, kept by the target logic.
extern float gNetRTotal;  // network resistance core to coolant, K/W; 0 = not known
void ResetPowerLoopGlobals();

// ---- Termination ----
extern bool gbHeaterPower;  // heater power stage on; written only by HeaterPowerOnOff
extern bool gbPCMBaking;    // the PCM pre-heat runs; TerminateTest clears it
extern bool gLampOn;        // blink phase of the status lamp (the utilities' LampOn)
void ResetTerminationGlobals();

// ---- Baseline data ----
// Internal resistances of the selected baseline file: [row 1..10 = baseline test n]
// [column 0 heater power W, 1 R12, 2 R20, 3 R30 K/W]; row 0 unused.
extern std::array<std::array<float, 4>, 11> gInternalRTable;
void ResetBaselineGlobals();

// ---- PCM tests ----
extern short gPCMMeltMinutes;     // bake time once the sample has reached the melt temperature, min
extern int32_t gPCMBakeDeadline;  // second of the day the bake ends; 0 = not armed
extern int32_t gPCMRampTime;      // gElapsedSec of the ramp's last target change; 0 = none yet
void ResetPcmGlobals();

// ---- Test start and finish ----
extern bool gbLowerCollarSkip;  // the operator asked not to see the lower-collar prompt again this run
void ResetTestStartGlobals();

// ---- Safety checks -------------------------------------------------------------------
extern short gBadTcChannel;  // channel (1..3) of the last failed validity check, 0 when it passed
// A moisture sensor that reported a fault is not read again in this run; the stored
// sensor option is left as it is.
extern bool gbMoistureSensorFault;
extern bool gbResistWaitVisible;  // the temperature wait window is showing
void ResetSafetyGlobals();

// ---- Sequencer windows -----------------------------------------------------------------
extern short gCompressionRatio;  // last ratio chosen in the compression wizard, %
// What the compression wizard shows: its logic fills it, the window draws it.
struct CompressionWizardState {
    bool visible;             // loaded and showing
    bool computed;            // the main button has computed the target thickness
    bool timerOn;             // its own one-second read cycles run
    QString ratioText;        // CompressionRatio, "#"
    QString gaugedText;       // GentleGaugedThickness, ".0000"
    QString unitsText;        // Label3: "inch" or "cm"
    QString instruction;      // Label1
    bool instructionVisible;  // Label1 shows
    QString mainButtonText;   // "Compute Required Thickness", then "Begin Test"
};
extern CompressionWizardState gCompressionWizard;
extern bool gbConverterVisible;  // the data summary window is showing
void ResetSequencerWindowGlobals();
