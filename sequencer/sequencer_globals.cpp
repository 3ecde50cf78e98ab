#include "sequencer/sequencer_globals.h"

#include "platform/global_state.h"

// ---- Read-set processing ----
std::array<std::array<float, 6>, 4> gReadings;
std::array<std::array<float, 6>, 3> gVIReadings;
std::array<float, 7> gPowerReadings;
float gThickness;
std::array<int32_t, 56> gStateTicks;
float gCyclePeriod;
int32_t gElapsedSec;

void ResetReadSetProcessingGlobals() {
    for (auto& column : gReadings) column.fill(0);
    for (auto& column : gVIReadings) column.fill(0);
    gPowerReadings.fill(0);
    gThickness = 0;
    gStateTicks.fill(0);
    gCyclePeriod = 1.25f;
    gElapsedSec = 0;
}
[[maybe_unused]] const bool kReadSetProcessingStart = RegisterGlobals(&ResetReadSetProcessingGlobals);

// ---- Power loop and equilibrium ----
float gPowerCmd;
float gTslope;
modFileUtils::PowerHistoryTable gPowerHistory;
short gPowerHistRows;
float gPowAve;
PowerLoopState gPowerLoop;
float gConvergence;
std::array<float, kConvergenceSlots> gConvergenceHistory;
float gTc1Target;
float gNetRTotal;
bool gbPCMBaking;
std::array<float, 8> gCoreTempHistory;
std::array<float, 6> gBaseTempHistory;

void ResetPowerLoopGlobals() {
    gPowerCmd = 0;
    gTslope = 0;
    gPowerHistory.assign(kPowerHistMaxRows + 1, {});
    gPowerHistRows = 0;
    gPowAve = 0;
    gPowerLoop = PowerLoopState{0, false, 0, false, false, false, 0};
    gConvergence = 15;
    gConvergenceHistory.fill(0);
    gTc1Target = 0;
    gNetRTotal = 0;
    gbPCMBaking = false;
    gCoreTempHistory.fill(0);
    gBaseTempHistory.fill(0);
}
[[maybe_unused]] const bool kPowerLoopStart = RegisterGlobals(&ResetPowerLoopGlobals);
