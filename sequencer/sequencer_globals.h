#pragma once
// The test sequencer's state, one block per concern. Each block's reset is the one
// place that states its start values.
#include <array>
#include <cstdint>

#include "core/logs.h"  // PowerHistoryTable

// ---- Read-set processing ----
// Thermocouples: [column 1 Tc1, 2 Tc2, 3 Tc3][row]: rows 0 and 1 the latest reading,
// 2..5 the means of the newest 4, 10, 20 and 30 readings.
extern std::array<std::array<float, 6>, 4> gReadings;
// Heater [column 1 volts, 2 amperes][row], rows as gReadings.
extern std::array<std::array<float, 6>, 3> gVIReadings;
// Heater power of row r in element r + 1 (element 2 the latest), W.
extern std::array<float, 7> gPowerReadings;
extern float gThickness;                     // thickness in use, inch or cm
extern std::array<int32_t, 56> gStateTicks;  // ticks spent in each state, by gTestState + 5
extern float gCyclePeriod;                   // measured tick period, s
extern int32_t gElapsedSec;                  // test seconds of this tick
void ResetReadSetProcessingGlobals();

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
};
extern PowerLoopState gPowerLoop;
extern float gConvergence;  // mean of the convergence history, %; 15 = not converged
extern std::array<float, kConvergenceSlots> gConvergenceHistory;  // slot 0 newest; never cleared
// Read here, kept by the state machine, the target logic and the phase-change bake.
extern float gTc1Target;                       // core target temperature, °C
extern float gNetRTotal;                       // network resistance core to coolant, K/W; 0 = not known
extern bool gbPCMBaking;                       // a phase-change bake runs
extern std::array<float, 8> gCoreTempHistory;  // Tc1 of each tick, slot 0 newest
extern std::array<float, 6> gBaseTempHistory;  // Tc3 30-means a minute apart, slot 1 newest
void ResetPowerLoopGlobals();
