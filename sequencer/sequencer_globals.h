#pragma once
// The test sequencer's globals, block by block, each with the reset that states its
// start values (registered once; every test case starts from them).
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

// ---- Test state machine ------------------------------------------------------------
constexpr int kStateTickSlots = 56;                       // states -5 .. 50
extern std::array<int32_t, kStateTickSlots> gStateTicks;  // ticks spent in state s at [s + 5]
extern float gCyclePeriod;                                // measured tick period, s (at most 2.0)
extern int32_t gStage2Limit;                              // s of heating before the search
extern int32_t gStage3Limit;                              // s of search before the time rules
extern int32_t gStage4Time;                               // s of final averaging
extern int32_t gStage4Deadline;                           // time of day (s) averaging may end
extern QString gElapsedMinText;                           // test minutes, "0.0"
extern int32_t gElapsedSec;                               // test seconds as of this tick's preamble
extern QDateTime gTestStartTime;                          // when the test clock was reset
extern std::array<float, 8> gCoreTempHistory;             // Tc1 of each tick, [0] newest
extern std::array<float, 6> gBaseTempHistory;             // Tc3 30-means, one per 60 ticks, [1] newest
extern bool gbTermDialogShown;                            // the termination dialog is showing
void ResetStateMachineGlobals();

// Time in a state: its tick count times the measured period (s).
double TimeInState(short state);

// ---- Targets and results (their procedures come with the results and targets) ------
extern float gTc1Target;  // heater block (Tc1) target, °C
extern float gTslope;     // gTc1Target - latest Tc1, K
extern float gFinalR;     // thermal resistance of the test, K/W
extern bool gbNoFlow;     // the software no-flow detector's finding
void ResetTargetGlobals();

// ---- Power loop and equilibrium ----
extern float gPowerCmd;  // heater power command, W; 0 in the ready state
void ResetPowerLoopGlobals();

// ---- Termination ----
extern bool gbHeaterPower;  // heater power stage on; written only by HeaterPowerOnOff
extern bool gbPCMBaking;    // the PCM pre-heat runs; TerminateTest clears it
extern bool gLampOn;        // blink phase of the status lamp (the utilities' LampOn)
void ResetTerminationGlobals();
