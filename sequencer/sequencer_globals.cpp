#include "sequencer/sequencer_globals.h"

#include "platform/global_state.h"

// ---- Read-set processing ----
std::array<std::array<float, 31>, 6> gTcHistory;
std::array<std::array<float, 6>, 4> gReadings;
std::array<std::array<float, 31>, 3> gVIHistory;
std::array<std::array<float, 6>, 3> gVIReadings;
std::array<float, 7> gPowerReadings;
float gGaugedThickness;
float gThickness;
float gGaugeRaw;
std::array<float, 2> gHeadTempRecord;
modFileUtils::TcErrorTable gTcErrTable;
UtilState gUtilState;
float gThickTempAdj;
std::array<float, 201> gThickAdjHistory;
std::array<int32_t, 56> gStateTicks;
float gCyclePeriod;
int32_t gElapsedSec;

void ResetReadSetProcessingGlobals() {
    for (auto& column : gTcHistory) column.fill(0);
    for (auto& column : gReadings) column.fill(0);
    for (auto& column : gVIHistory) column.fill(0);
    for (auto& column : gVIReadings) column.fill(0);
    gPowerReadings.fill(0);
    gGaugedThickness = gThickness = gGaugeRaw = 0;
    gHeadTempRecord.fill(0);
    gTcErrTable.assign(1, {});
    gUtilState = UtilState{0, 0, 0, 1, 0, 0};
    gThickTempAdj = 0;
    gThickAdjHistory.fill(0);
    gStateTicks.fill(0);
    gCyclePeriod = 1.25f;  // until a tick interval has been measured
    gElapsedSec = 0;
}
// Each block's reset is the one place that states its start values; they are given at load.
[[maybe_unused]] const bool kReadSetProcessingStart = RegisterGlobals(&ResetReadSetProcessingGlobals);

// ---- Power loop and equilibrium ----
float gPowerCmd;

void ResetPowerLoopGlobals() { gPowerCmd = 0; }
[[maybe_unused]] const bool kPowerLoopStart = RegisterGlobals(&ResetPowerLoopGlobals);
